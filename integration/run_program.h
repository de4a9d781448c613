// Starting a program the package installed or names (a component's
// registration tool, a program to run at the end of the installation).
#pragma once

// Starts `program` (quoted, so a path with blanks names one file) with
// `arguments` from the program's own folder. With `wait`, returns only when
// the program has ended, letting the user interface show meanwhile that it
// is not hung (StayResponsive). False when the program could not be
// started, or when the command line would be longer than the system accepts
// from an installer of this kind (it is not started cut short).
bool RunProgram(const char* program, const char* arguments, bool wait);
