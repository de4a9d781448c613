// The shortcut values of a manifest in the form the package stores them: the
// readable folder places ("start-menu/Tools", "startup", "quick-launch",
// "desktop", "programs", or a Programs sub-folder) as the runtime's folder
// elements, and link names with their ".lnk". The inspector turns the stored
// elements back into the readable places.
#pragma once
#include <string>
#include <vector>

namespace kpack {

// Each of these returns the stored form and leaves `problem` empty, or sets
// `problem` to why the value cannot be used (a text to follow the key's name).

// "programs[/sub]", "start-menu[/sub]", "startup", "quick-launch",
// "desktop[/sub]" (place names in any case), or a Programs sub-folder "A/B";
// '/' and '\' both separate.
std::string ShortcutFolderElement(const std::string& written, std::string* problem);
// The folder elements of a menu shortcut, joined with ';'.
std::string ShortcutFolderList(const std::vector<std::string>& written, std::string* problem);
// A file name; ".lnk" is added unless it ends so (in any case).
std::string ShortcutLinkName(const std::string& written, std::string* problem);
// A file below the installation folder (or the setup program's folder).
std::string ShortcutIconFile(const std::string& written, std::string* problem);

// The stored menu folders as the manifest writes them: "start-menu/Tools", ...
std::vector<std::string> ReadableShortcutFolders(const std::string& stored);

}  // namespace kpack
