// Programs and documents run at the stages of the installation: which run in
// each stage, before and after a restart; waiting, deleting, asking; the
// arguments; documents opened through their file type; and the stages that
// the installer itself runs at its end and after a restart.
#include <algorithm>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/launch_stage.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"
#include "integration/open_document.h"
#include "tests/windows/integration/integration_fixture.h"
#include "tests/windows/test_support.h"

using namespace integrationtest;
using enginetest::Bytes;
using enginetest::ReadBytes;

namespace {

const char kRecorder[] = "kestrel-launch-recorder.exe";

// A document type of its own, opened by the recorder with a switch after the
// quoted placeholder; removed again when the object goes.
struct DocumentType {
    std::string extension = ".kdoc" + std::to_string(GetCurrentProcessId());
    std::string type = "KestrelTestDocument" + std::to_string(GetCurrentProcessId());
    DocumentType() {
        wintest::SetClassesValue(extension, type);
        wintest::SetClassesValue(type + "\\shell\\open\\command",
                                 "\"" + BesideTest(kRecorder) + "\" \"%1\" /view");
    }
    ~DocumentType() {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, extension.c_str());
        RegDeleteTreeA(HKEY_CLASSES_ROOT, type.c_str());
    }
};

std::string ShortPath(const std::string& path) {
    char buffer[MAX_PATH] = {};
    GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
    return buffer;
}

// One entry to run: a copy of the recorder ("<name>-rec.exe"), or a document
// ("<name>" + the document type's extension).
struct Launch {
    const char* name;
    uint32_t stage;
    uint32_t flags;  // kOpenAsDocument for a document
    const char* arguments = "";
};

class LaunchTest : public enginetest::EngineTest {
  protected:
    RecordLog log_{"KESTREL_LAUNCH_LOG"};
    DocumentType documents_;
    std::vector<Launch> launches_;

    std::string FileName(const Launch& l) const {
        return (l.flags & kOpenAsDocument) ? l.name + documents_.extension
                                           : std::string(l.name) + "-rec.exe";
    }

    enginetest::Product MakeProduct(const std::vector<Launch>& launches) {
        launches_ = launches;
        enginetest::Product product(folder_);
        const Bytes recorder = ReadBytes(BesideTest(kRecorder));
        for (const Launch& l : launches) {
            const bool document = (l.flags & kOpenAsDocument) != 0;
            kpack::FileEntryInput& e =
                product.Add(FileName(l), document ? enginetest::Content(l.name) : recorder);
            e.flags = (e.flags & ~static_cast<uint32_t>(kOsAll)) | l.flags |
                      (l.flags & kOsAll ? 0 : kOsAll) | l.stage << kRunStageShift;
            e.strings[kRunArguments] = l.arguments;
        }
        return product;
    }

    // Places the files only: each test then runs the stages itself, in the
    // order and the mode it is about (completing the installation would run
    // stage 1 on its own).
    void Install(const std::vector<Launch>& launches, const std::string& runQuestion = "") {
        enginetest::Product product = MakeProduct(launches);
        product.variant.sections[7][kTextRunQuestion] = runQuestion;
        Load(product);
        ASSERT_TRUE(BeginInstallation());
        while (InstallStep()) {}
        ASSERT_EQ(g_engine.errorState, 0);
    }

    // The names of the entries that ran since the last call, sorted; a
    // program by its own name, a document by the path it was opened with.
    std::vector<std::string> Ran() {
        WaitForRecorders();
        std::vector<std::string> names;
        for (const std::string& line : log_.Lines()) {
            const std::string program = line.substr(0, line.find('|'));
            std::string arguments = line.substr(line.find('|') + 1);
            if (program != kRecorder) {
                names.push_back(program.substr(0, program.size() - strlen("-rec.exe")));
                continue;
            }
            arguments.erase(std::remove(arguments.begin(), arguments.end(), '"'), arguments.end());
            const std::string opened = arguments.substr(0, arguments.find(' '));
            std::string name = "?" + arguments;
            for (const Launch& l : launches_)
                if ((l.flags & kOpenAsDocument) &&
                    lstrcmpiA(ShortPath(folder_ + FileName(l)).c_str(), opened.c_str()) == 0)
                    name = l.name;
            names.push_back(name);
        }
        DeleteFileA(log_.path.c_str());
        std::sort(names.begin(), names.end());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(LaunchTest, EachStageRunsWhatItsConditionAllowsBeforeAndAfterARestart) {
    Install({
        {"p1", 1, kWaitForExit},
        {"p1c", 1, kWaitForExit | kRunCondition},
        {"d1", 1, kOpenAsDocument},
        {"d1c", 1, kOpenAsDocument | kRunCondition},
        {"p2c", 2, kWaitForExit | kRunCondition},
        {"p3", 3, kWaitForExit},
        {"d3", 3, kOpenAsDocument},
        {"p4", 4, kWaitForExit},
        {"d4", 4, kOpenAsDocument},
        {"never", 0, kWaitForExit},
        {"p95", 1, kWaitForExit | kRunCondition | kOsWindows95},
    });
    auto endOfInstallation = [] {
        RunLaunchStage(1, kLaunchAll, true);
        RunLaunchStage(3, kLaunchAll, true);
        RunLaunchStage(4, kLaunchProgramsOnly, true);
        RunLaunchStage(4, kLaunchDocumentsOnly, true);
    };
    g_runState.restartState = 0;
    endOfInstallation();
    EXPECT_EQ(Ran(), (Names{"d1", "d1c", "d3", "d4", "p1", "p1c", "p3", "p4"}));

    g_runState.restartState = 1;
    endOfInstallation();
    EXPECT_EQ(Ran(), (Names{"d1", "d4", "p1"})) << "with a restart pending";

    g_runState.restartState = 0;
    RunLaunchStage(1, kLaunchAll, false);
    RunLaunchStage(2, kLaunchAll, false);
    RunLaunchStage(3, kLaunchAll, false);
    RunLaunchStage(4, kLaunchProgramsOnly, false);
    EXPECT_EQ(Ran(), (Names{"d1c", "d3", "p1c", "p2c", "p3", "p4"})) << "after the restart";

    RunLaunchStage(1, kLaunchProgramsOnly, true);
    RunLaunchStage(1, kLaunchDocumentsOnly, true);
    EXPECT_EQ(Ran(), (Names{"d1", "d1c", "p1", "p1c"})) << "one kind at a time";

    g_runState.preview = true;
    endOfInstallation();
    EXPECT_EQ(Ran(), Names{}) << "in preview mode";
}

// Completing a successful installation runs stage 1 once, after the other
// steps; a failed one runs nothing.
TEST_F(LaunchTest, CompletingAnInstallationRunsStageOneOnlyAfterSuccess) {
    enginetest::Product product =
        MakeProduct({{"first", 1, kWaitForExit}, {"later", 3, kWaitForExit}});
    Load(product);
    RunInstallation();
    ASSERT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Ran(), Names{"first"});

    enginetest::Product failing =
        MakeProduct({{"first", 1, kWaitForExit}, {"later", 3, kWaitForExit}});
    failing.Add("damaged.txt", enginetest::Content("damaged")).fileSum ^= 1;
    Load(failing);
    RunInstallation();
    EXPECT_NE(g_engine.errorState, 0);
    EXPECT_EQ(Ran(), Names{});
}

TEST_F(LaunchTest, AProgramIsWaitedForDeletedOnlyAfterWaitingAndGivenItsArguments) {
    Install({
        {"waited", 1, kWaitForExit, "#InstallDir# /x"},
        {"deleted", 1, kWaitForExit | kDeleteAfterRun},
        {"not-waited", 1, kDeleteAfterRun},
    });
    RunLaunchStage(1, kLaunchAll, true);
    // Waited-for programs have written their lines by now.
    const std::vector<std::string> lines = log_.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "waited-rec.exe|" + model::Expand("#InstallDir#") + " /x");
    EXPECT_EQ(lines[1], "deleted-rec.exe|");
    EXPECT_FALSE(enginetest::Exists(folder_ + "deleted-rec.exe"));
    EXPECT_EQ(Ran(), (Names{"deleted", "not-waited", "waited"}));
    EXPECT_TRUE(enginetest::Exists(folder_ + "not-waited-rec.exe"))
        << "a program not waited for may still be running: it stays";
    EXPECT_TRUE(enginetest::Exists(folder_ + "waited-rec.exe"));
}

TEST_F(LaunchTest, AskingBeforeRunningRunsOnlyOnYesAndAnEmptyQuestionDoesNotAsk) {
    Install({{"asking", 1, kWaitForExit | kAskBeforeRun}}, "Do you want to run %s?");
    {
        enginetest::BoxAnswerer no(IDNO);
        RunLaunchStage(1, kLaunchAll, true);
        no.Wait();
        EXPECT_EQ(no.text, "Do you want to run asking-rec.exe?");
    }
    EXPECT_EQ(Ran(), Names{});
    {
        enginetest::BoxAnswerer yes(IDYES);
        RunLaunchStage(1, kLaunchAll, true);
    }
    EXPECT_EQ(Ran(), Names{"asking"});
}

TEST_F(LaunchTest, WithoutAQuestionTextTheEntryRunsUnasked) {
    Install({{"asking", 1, kWaitForExit | kAskBeforeRun}}, "");
    RunLaunchStage(1, kLaunchAll, true);  // a box here would never be answered
    EXPECT_EQ(Ran(), Names{"asking"});
}

TEST_F(LaunchTest, AMissingDocumentOrProgramIsPassedOver) {
    Install({{"gone", 1, kOpenAsDocument}, {"gone", 1, kWaitForExit}, {"here", 1, kWaitForExit}});
    DeleteFileA((folder_ + "gone" + documents_.extension).c_str());
    DeleteFileA((folder_ + "gone-rec.exe").c_str());
    RunLaunchStage(1, kLaunchAll, true);
    EXPECT_EQ(Ran(), Names{"here"});
}

// When the shell cannot open a file, the open command registered for the
// extension asked for is started with the file, cut before its quoted
// placeholder: the switch after it is dropped.
TEST_F(LaunchTest, WithoutAnAssociationTheRegisteredCommandIsCutAtItsPlaceholder) {
    CreateDirectoryA(folder_.c_str(), nullptr);
    const std::string file = ShortPath(folder_) + "plain.kestrelnone";
    fixture::WriteFile(file, enginetest::Content("plain"));
    OpenDocument(file.c_str(), documents_.extension.c_str());
    WaitForRecorders();
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{std::string(kRecorder) + "|" + file});
}

// The installer itself: stage 3 and, with the launch box checked (no /N),
// stage 4 programs at its end; after a restart (/B, run from the copy without
// the archive) the entries that waited for it.
TEST_F(LaunchTest, TheInstallerRunsStagesThreeAndFourAtItsEndAndTheRestAfterARestart) {
    enginetest::Product product = MakeProduct({
        {"p1", 1, kWaitForExit},
        {"p1c", 1, kWaitForExit | kRunCondition},
        {"p3", 3, kWaitForExit},
        {"p4", 4, kWaitForExit},
        {"d4", 4, kOpenAsDocument},
        {"p95c", 1, kWaitForExit | kRunCondition | kOsWindows95},
    });
    const std::string setup = wintest::WriteSetup("launch-setup.exe", product.Package());
    EXPECT_EQ(wintest::RunToEnd(setup, "/N"), 0u);
    // Stage 1 when the files are in place (no restart is pending, so the
    // conditional one too), stage 3 at the end, stage 4 with the box checked.
    EXPECT_EQ(Ran(), (Names{"p1", "p1c", "p3"})) << "/N: the launch box unchecked";
    EXPECT_EQ(wintest::RunToEnd(setup), 0u);
    EXPECT_EQ(Ran(), (Names{"p1", "p1c", "p3", "p4"}));

    fixture::PackageBuilder copy = product.Package();
    copy.archive.clear();  // what the relaunch copy for the restart holds
    const std::string continuation = wintest::WriteSetup("launch-continue.exe", copy);
    // A program for another system, there all the same: the continuation
    // checks the system itself, since no pre-install check ran before it.
    CopyFileA(BesideTest(kRecorder).c_str(), (folder_ + "p95c-rec.exe").c_str(), FALSE);
    EXPECT_EQ(wintest::RunToEnd(continuation, "/B1 /N"), 0u);
    EXPECT_EQ(Ran(), (Names{"p1c", "p3"}));
}

}  // namespace
