// The procedure of each page type.
#pragma once
#include <windows.h>

// The procedure of `pageType`; null for a type that has none.
DLGPROC PageProcedure(int pageType);
