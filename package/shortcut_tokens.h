// The folder tokens a shortcut's folder element may begin with. They mean
// something only to the shortcut step (path-variable expansion drops them as
// unknown); kestrel-pack writes them for the readable places of a manifest.
#pragma once

const char kStartMenuToken[] = "#Start Menu#";     // + optional "\sub-folders"
const char kStartupToken[] = "#Startup#";          // exactly
const char kQuickLaunchToken[] = "#QuickLaunch#";  // exactly
const char kDesktopToken[] = "#Desktop#";          // + optional "\sub-folders"

// Separates the folder elements of an entry's menu folders.
const char kMenuFolderSeparator = ';';
