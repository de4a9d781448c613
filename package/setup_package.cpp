/*
 * The package loader's global state, zero-initialised so every block starts null with length 0.
 */
#include "package/setup_package.h"

SetupPackage g_package = {};
