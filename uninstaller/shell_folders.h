// The shell's own folders in which the installer puts shortcuts: the menus,
// the start-up folders, the desktops and Quick Launch, for the current user and
// for all users.
#pragma once

// True when `folder` is one of them or lies above one: such a folder is never
// removed, however empty, since the installation did not make it.
bool IsShellFolderOrAbove(const char* folder);

// True when `path` lies inside one of them (not one of them itself): where the
// installer puts shortcuts and the folders it makes for them.
bool IsInShellFolder(const char* path);
