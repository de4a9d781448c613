// Saving a shell link (a shortcut file) through the shell's link object.
#pragma once
#include <stdint.h>

// The window state a link starts its target in, for a ShowMode (record_layout.h).
int ShowCommandFor(uint32_t showMode);

// Saves a link at `linkPath` (260 bytes) to `target`, started in the target's
// folder, with `arguments` (may be empty), the icon `iconIndex` of `iconFile`
// (of the target when `iconFile` is empty; none when both are empty or 0) and
// the window state of `showMode`. Returns the shell's result, negative on
// failure. The shell may save the link under another extension (".pif" for
// some targets on older systems): `linkPath` is then changed to the name of
// the file really written, so that what is logged can be removed again.
// COM must be initialised on the calling thread.
long SaveShellLink(const char* target, char* linkPath, const char* arguments, const char* iconFile,
                   uint16_t iconIndex, uint32_t showMode);
