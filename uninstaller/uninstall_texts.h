// The uninstaller's own messages, in English: those it shows before it has
// read its log, or about its own working. The texts a package may give it
// are in package/uninstaller_texts.h.
#pragma once

namespace uninstall_text {

const char kUnnamedProduct[] = "this program";
const char kCannotReadSelf[] = "The uninstaller cannot read its own file. Nothing was removed.";
const char kNothingRemoved[] = " Nothing was removed.";
const char kBadSwitch[] = "Unknown command-line switch. Use /S to uninstall silently.";
const char kLogNotWritten[] = "The log file given with /LOG= cannot be written.";
const char kCopyStopped[] =
    "The uninstaller stopped before it had finished, so part of the program may be left. Run it "
    "again to remove the rest.";
const char kOwnFileLeft[] =
    " The uninstaller could not run from the temp folder, so its own file is left in the "
    "program's folder and can be deleted.";

}  // namespace uninstall_text
