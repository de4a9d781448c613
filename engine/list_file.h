// The file a change-list entry names.
#pragma once

// Leaves in g_engine.destinationPath the path of the file `name`: the
// destination of the first entry of the current file list whose relative path
// equals it without regard to letter case, otherwise `name` with its path
// variables expanded. False (and an empty path) when the path would not fit in
// a path buffer: a cut path could name another file.
bool ResolveListFile(const char* name);
