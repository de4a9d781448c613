// The shell's special folders, asked in the way every Windows since 95 answers
// (an item list turned into a path): the shorter path-returning functions came
// later and would keep the program from starting on the first systems.
#pragma once

// The shell's special folder `csidl` in `buffer` (260 bytes); false when the
// shell has none, and then `buffer` is left as it was.
bool ShellFolderPath(int csidl, char* buffer);
