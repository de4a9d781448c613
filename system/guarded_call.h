// Calling code of another author (a component's registration entry point)
// so that a fault inside it costs only that call, not the installation.
#pragma once

// Calls `entry`, a function without arguments whose result is not used.
// True when it returned; false when a fault (an access violation, an
// exception it raised and did not handle itself) ended it. The code's own
// clean-up handlers run before the call is abandoned; whatever it left half
// done stays that way.
bool CallGuarded(void* entry);
