// The installer's command-line switches.
#pragma once

struct RunState;

// Fills the switch fields of `run` (checkInstalled, continuation, deleteSelf,
// registerKeptFiles, launchChecked, continueOnDataError, forceWizard, and
// packagePath for /S). A word that is not a switch ends the parsing.
//
// Three switches are this installer's own additions, for administrators, and
// parse so that no earlier command line changes its meaning: /Q (quiet: the
// unattended road), /D=<folder> (any other /D... is still /DEL or nothing) and
// /LOG=<file> (any other /L... is ignored, as before). A quoted value may hold
// blanks; an unquoted folder runs to the end of the line or to a blank before
// the next "/", an unquoted log file to the next blank. Either value, when too
// long to keep, sets switchTooLong.
void ParseCommandLine(const char* commandLine, RunState* run);
