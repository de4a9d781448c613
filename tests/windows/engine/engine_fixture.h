// Shared pieces of the engine tests: products assembled entry by entry (with
// any field open to damage), a fresh run state with a scratch installation
// folder, and looks at what ended up on disk.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/record_layout.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/pack.h"

namespace enginetest {

using kpack::Bytes;

// Makes the engine's write call post a request to close the program (a quit)
// when `writes` more writes have gone through, and wait then until the next
// look at the queue is due, as if the user closed it at that moment. The test
// puts WriteFile back as the write call afterwards.
void QuitAfterWrites(int writes);

Bytes Content(const std::string& text);
using fixture::RandomBytes;
Bytes ReadBytes(const std::string& path);  // empty when missing
bool Exists(const std::string& path);
// The names in `folder` (no "." or ".."), sorted.
std::vector<std::string> Names(const std::string& folder);

// A product: a variant whose folder is chosen by the test, and its entries.
struct Product {
    explicit Product(std::string folder, uint32_t configFlags = kUnattended);
    std::string folder;
    uint32_t configFlags;
    std::vector<kpack::FileEntryInput> entries;
    Bytes archive;
    Bytes uninstallerProgram;
    std::string requiredFile;  // the configuration's required-file pattern
    std::string downloadUrl;   // the configuration's download location
    kpack::VariantRecordInput variant;

    // Adds an entry whose data is a new member of the archive; returns it so
    // that a test can change any field afterwards.
    kpack::FileEntryInput& Add(const std::string& relativePath, const Bytes& content,
                               kpack::Method method = kpack::Method::kZlib);
    // Adds an entry with no data of its own (a copy of `entry`'s record).
    kpack::FileEntryInput& AddRecord(const kpack::FileEntryInput& entry);
    fixture::PackageBuilder Package() const;
};

// A fresh run state with a scratch folder as installation folder, removed
// with everything in it afterwards.
class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;
    // Loads `product`; the installation folder comes from its variant.
    void Load(const Product& product);
    // The status of entry `index` of the current list after a run.
    uint16_t Status(uint32_t index) const;

    fixture::RunFixture run_;
    std::string folder_;  // the scratch folder, with a trailing backslash
};

// Answers the next message box of this process with `button` from a thread of
// its own; the text it showed is kept.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(int button);
    ~BoxAnswerer();
    std::string text;  // valid after the destructor's join, or after Wait
    void Wait();

  private:
    HANDLE thread_;
    int button_;
    static DWORD WINAPI Answer(void* self);
};

}  // namespace enginetest
