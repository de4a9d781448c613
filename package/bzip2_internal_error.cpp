// The bzip2 library is built without stdio and reports a broken internal
// invariant through this hook. Nothing sensible can follow such a state, so the
// process ends at once with the load-failure code rather than decode garbage.
#ifdef _WIN32
#include <windows.h>
extern "C" void bz_internal_error(int) { ExitProcess(static_cast<UINT>(-1)); }
#else
#include <stdlib.h>
extern "C" void bz_internal_error(int) { abort(); }
#endif
