// The example extension library (examples/extension), attached in process as
// the installer attaches it and told to log every hook call, so that a test
// can count the calls: the clean-up of a cancelled installation calls the
// install-end hook with -1, once per clean-up.
#pragma once
#include <windows.h>

#include <string>

#include "integration/extension_hooks.h"

class ExtensionHookLog {
  public:
    // Logs to the file `log`, which the destructor removes with the library.
    explicit ExtensionHookLog(const std::string& log);
    ~ExtensionHookLog();
    ExtensionHookLog(const ExtensionHookLog&) = delete;
    ExtensionHookLog& operator=(const ExtensionHookLog&) = delete;

    bool Attached() const { return library_ != nullptr; }
    // The logged lines that start with `start` ("4 end -1|").
    int Count(const std::string& start) const;

  private:
    std::string log_, data_;
    HMODULE library_ = nullptr;
    InstallContext context_ = {};
};
