// The bzip2 library of the Windows build is compiled without stdio and reports
// internal inconsistencies here. They mean a bug, never bad input, so the tool
// stops instead of writing a package that might be wrong.
#include <cstdio>
#include <cstdlib>

extern "C" void bz_internal_error(int code) {
    std::fprintf(stderr, "kestrel-pack: error: internal bzip2 error %d\n", code);
    std::abort();
}
