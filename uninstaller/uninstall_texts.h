// The uninstaller's messages, in English. A package's own texts for the
// uninstaller (its texts section) are not read yet.
#pragma once

namespace uninstall_text {

const char kTitle[] = "Uninstall";
const char kQuestionStart[] = "Remove ";
const char kQuestionEnd[] = " and all of its components?";
const char kUnnamedProduct[] = "this program";
const char kCannotReadSelf[] = "The uninstaller cannot read its own file. Nothing was removed.";
const char kNothingRemoved[] = " Nothing was removed.";
const char kBadSwitch[] = "Unknown command-line switch. Use /S to uninstall silently.";
const char kDone[] =
    "The program was removed from your computer. The uninstaller itself cannot remove its own "
    "file yet: it is left in the program's folder and can be deleted.";
const char kRestart[] = "Some files are in use. They will be removed when Windows restarts.";
const char kLeft[] =
    "Some files could not be removed, or need steps this uninstaller cannot take yet "
    "(shared files, fonts, registered components, the product's own list of registry and INI "
    "entries). They were left in place.";

}  // namespace uninstall_text
