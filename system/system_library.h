// Loading optional system libraries from the system folder by full path. A bare
// name would let a library planted beside a downloaded installer be loaded in
// place of the system's own.
#pragma once

struct HINSTANCE__;

HINSTANCE__* LoadSystemLibrary(const char* fileName);
