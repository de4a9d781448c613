// Memory that runs out at any moment of a package load or an installation:
// every allocation is made to fail in turn. Each run must end with a clear
// result (the load refused, out of memory, or a fallback that still installs
// every file right), free every block it took, and leave no temp file.
#include "tests/windows/engine/engine_fixture.h"

#include "base/memory.h"
#include "engine/deferred_files.h"
#include "engine/engine_state.h"
#include "engine/run_installation.h"
#include "package/package_loader.h"
#include "package/setup_package.h"
#include "shell/runtime_init.h"

using namespace enginetest;

namespace {

class AllocationFailureTest : public EngineTest {};

Product MixedProduct(const std::string& folder) {
    Product product(folder);
    product.Add("plain.txt", Content("plain text"));
    product.Add("packed.bin", RandomBytes(40000, 41), kpack::Method::kBzip2);
    product.Add("component.dll", Content("registered at the end")).flags |= kSelfRegister;
    product.Add("sub\\nested.txt", RandomBytes(30000, 42));
    return product;
}

void ExpectNoTempFiles(const std::string& folder) {
    for (const std::string& name : Names(folder)) {
        EXPECT_EQ(name.find(".$$"), std::string::npos) << name;
        if (name == "sub")
            for (const std::string& inner : Names(folder + "sub"))
                EXPECT_EQ(inner.find(".$$"), std::string::npos) << inner;
    }
}

TEST_F(AllocationFailureTest, EachAllocationFailingInTurnEndsCleanly) {
    const Product product = MixedProduct(folder_);
    const Bytes package = product.Package().Build();
    uint32_t tried = 0;
    for (uint32_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        const int32_t liveBefore = g_allocationProbe.live;
        bool reached = false;
        {
            fixture::RunFixture run;
            g_allocationProbe.made = 0;
            g_allocationProbe.failAt = n;
            const bool loaded = run.Load(package);
            if (loaded) RunInstallation();
            reached = g_allocationProbe.made >= n;
            g_allocationProbe.failAt = 0;
            if (!loaded) {
                EXPECT_TRUE(reached) << "the load failed without a failed allocation";
            } else if (g_engine.errorState != 0) {
                EXPECT_EQ(g_engine.errorState, kErrorOutOfMemory) << g_engine.errorDetail;
            } else {
                // A fallback took over: then every file must be right.
                EXPECT_EQ(ReadBytes(folder_ + "plain.txt"), Content("plain text"));
                EXPECT_EQ(ReadBytes(folder_ + "packed.bin"), RandomBytes(40000, 41));
                EXPECT_EQ(ReadBytes(folder_ + "component.dll"), Content("registered at the end"));
                EXPECT_EQ(ReadBytes(folder_ + "sub\\nested.txt"), RandomBytes(30000, 42));
            }
            ExpectNoTempFiles(folder_);
            ReleasePackage();
            // What the real program frees at its end, the waiting-file table
            // of an installation that did not finish among it.
            ReleaseRuntime();
        }
        EXPECT_EQ(g_allocationProbe.live, liveBefore) << "blocks leaked";
        for (const std::string& name : Names(folder_)) {
            std::string path = folder_ + name;
            if (name == "sub") {
                for (const std::string& inner : Names(path))
                    DeleteFileA((path + "\\" + inner).c_str());
                RemoveDirectoryA(path.c_str());
            } else {
                DeleteFileA(path.c_str());
            }
        }
        if (!reached) break;  // the whole run made fewer allocations: all covered
        ++tried;
    }
    EXPECT_GT(tried, 10u);
}

TEST_F(AllocationFailureTest, AnInstallationThatCannotStartFreesItsWaitingFileTable) {
    const Product product = MixedProduct(folder_);
    const int32_t liveBefore = g_allocationProbe.live;
    {
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        // The archive cannot be opened once the checks have passed.
        HANDLE exclusive = CreateFileA(run.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
        RunInstallation();
        CloseHandle(exclusive);
        EXPECT_EQ(g_engine.errorState, kErrorCannotOpen);
        ReleasePackage();
        ReleaseRuntime();
    }
    EXPECT_EQ(g_allocationProbe.live, liveBefore) << "blocks leaked";
}

}  // namespace
