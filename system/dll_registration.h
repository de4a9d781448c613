// Self-registering components: libraries that write their own registration
// through the entry points "DllRegisterServer" and "DllUnregisterServer".
#pragma once

// Loads the library at `path` and calls its DllRegisterServer (`registering`)
// or DllUnregisterServer. Reports nothing: a library that cannot be loaded,
// lacks the entry point or fails inside it leaves the installation as it is.
// No error box of the system appears meanwhile, and a fault inside the entry
// point ends only that call.
void CallDllRegistration(const char* path, bool registering);
