/*
 * Loads the example extension from the test executable's folder, hands it "log " plus the log path
 * as plugin data, and calls the loaded hook so that it reads that data. Count rereads the log file
 * on every call. The destructor detaches the hooks before freeing the library, then deletes the
 * log.
 */
#include "tests/windows/engine/extension_hook_log.h"

#include <sstream>

#include "tests/windows/engine/engine_fixture.h"

ExtensionHookLog::ExtensionHookLog(const std::string& log) : log_(log), data_("log " + log) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string path = self;
    library_ = LoadLibraryA(
        (path.substr(0, path.rfind('\\') + 1) + KESTREL_EXAMPLE_EXTENSION).c_str());
    if (!library_) return;
    context_.pluginData = data_.c_str();
    context_.pluginDataSize = data_.size();
    AttachHookLibrary(library_, &context_);
    CallHook(kHookLoaded, nullptr);  // where the library reads its instructions
}

ExtensionHookLog::~ExtensionHookLog() {
    AttachHookLibrary(nullptr, nullptr);
    if (library_) FreeLibrary(library_);
    DeleteFileA(log_.c_str());
}

// Matches by prefix on each line; a missing log reads as empty and gives 0.
int ExtensionHookLog::Count(const std::string& start) const {
    const enginetest::Bytes bytes = enginetest::ReadBytes(log_);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    int n = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, start.size(), start) == 0) ++n;
    return n;
}
