// The installer's command-line switches.
#pragma once

struct RunState;

// Fills the switch fields of `run` (checkInstalled, continuation, deleteSelf,
// registerKeptFiles, launchChecked, continueOnDataError, forceWizard, and
// packagePath for /S). A word that is not a switch ends the parsing.
void ParseCommandLine(const char* commandLine, RunState* run);
