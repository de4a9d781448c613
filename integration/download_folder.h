// The local folder that holds the parts fetched during the installation: one
// per run, made in the temp folder at the first fetch, and removed with the
// parts in it when the program ends.
#pragma once

// Makes the folder (the first free "velltmp<n>" in the temp folder, n from 1
// to 998) unless it exists already. Returns its path without a trailing
// backslash, or null when no name is free or the folder cannot be made.
const char* CreateDownloadFolder();

// The folder made by CreateDownloadFolder, or null before it.
const char* DownloadFolder();

// Deletes every "*.bin" file in the folder that is not itself a folder, then
// the folder when nothing else is left in it, and forgets it. Anything else
// in it, such as a sub-folder, is left alone together with the folder.
void RemoveDownloadFolder();
