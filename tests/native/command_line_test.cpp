#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "shell/command_line.h"

namespace {

struct Switches {
    bool checkInstalled = false;
    int continuation = 0;
    bool deleteSelf = false;
    bool registerKeptFiles = false;
    bool launchChecked = true;
    bool continueOnDataError = false;
    bool forceWizard = false;
    std::string packagePath = "C:\\setup.exe";
};

struct Case {
    const char* commandLine;
    Switches expected;
};
void PrintTo(const Case& c, std::ostream* os);

Switches Parse(const char* commandLine) {
    char path[kPathCapacity] = "C:\\setup.exe";
    RunState run = {};
    run.packagePath = path;
    run.launchChecked = true;
    ParseCommandLine(commandLine, &run);
    Switches s;
    s.checkInstalled = run.checkInstalled;
    s.continuation = run.continuation;
    s.deleteSelf = run.deleteSelf;
    s.registerKeptFiles = run.registerKeptFiles;
    s.launchChecked = run.launchChecked;
    s.continueOnDataError = run.continueOnDataError;
    s.forceWizard = run.forceWizard;
    s.packagePath = path;
    return s;
}

Switches With(void (*edit)(Switches&)) {
    Switches s;
    edit(s);
    return s;
}

const Case kCases[] = {
    {"", {}},
    {"   ", {}},
    {"/b12", With([](Switches& s) { s.continuation = 12; })},
    {"/B", {}},
    {"/B0", {}},
    {"/Bx", {}},
    {"/B7", With([](Switches& s) { s.continuation = 7; })},
    {"/B123", With([](Switches& s) { s.continuation = 12; })},
    {"/DEL", With([](Switches& s) { s.deleteSelf = true; })},
    {"-del", With([](Switches& s) { s.deleteSelf = true; })},
    {"/DE", {}},
    {"/DX", {}},
    {"/R", With([](Switches& s) { s.continueOnDataError = true; })},
    {"/R /N", With([](Switches& s) {
         s.continueOnDataError = true;
         s.launchChecked = false;
     })},
    {"/RX", {}},
    {"/R/A", With([](Switches& s) { s.checkInstalled = true; })},
    {"/A/N", With([](Switches& s) {
         s.checkInstalled = true;
         s.launchChecked = false;
     })},
    {"foo /A", {}},
    {"/A foo /N", With([](Switches& s) { s.checkInstalled = true; })},
    {"  -f -v", With([](Switches& s) {
         s.registerKeptFiles = true;
         s.forceWizard = true;
     })},
    {"/Q /Z", {}},
    {"/", {}},
    {"/A /", With([](Switches& s) { s.checkInstalled = true; })},
    {"/S\"C:\\My Files\\pkg.bin\" /N", With([](Switches& s) {
         s.packagePath = "C:\\My Files\\pkg.bin";
         s.launchChecked = false;
     })},
    {"/S C:\\My Files\\pkg.bin /N", With([](Switches& s) { s.packagePath = "C:\\My"; })},
    {"/SC:\\pkg.bin /N", With([](Switches& s) {
         s.packagePath = "C:\\pkg.bin";
         s.launchChecked = false;
     })},
    {"/S \"D:\\unterminated path",
     With([](Switches& s) { s.packagePath = "D:\\unterminated path"; })},
    {"/S\"\\\\server\\share\\setup.bin\"/DEL", With([](Switches& s) {
         s.packagePath = "\\\\server\\share\\setup.bin";
         s.deleteSelf = true;
     })},
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, SetsExactlyTheSwitchesGiven) {
    const Case& c = GetParam();
    Switches got = Parse(c.commandLine);
    EXPECT_EQ(got.checkInstalled, c.expected.checkInstalled);
    EXPECT_EQ(got.continuation, c.expected.continuation);
    EXPECT_EQ(got.deleteSelf, c.expected.deleteSelf);
    EXPECT_EQ(got.registerKeptFiles, c.expected.registerKeptFiles);
    EXPECT_EQ(got.launchChecked, c.expected.launchChecked);
    EXPECT_EQ(got.continueOnDataError, c.expected.continueOnDataError);
    EXPECT_EQ(got.forceWizard, c.expected.forceWizard);
    EXPECT_EQ(got.packagePath, c.expected.packagePath);
}

INSTANTIATE_TEST_SUITE_P(Switches, CommandLine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "line_" + std::to_string(info.index);
                         });

// Shows the command line in failure messages instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.commandLine << '"'; }

TEST(CommandLinePath, KeepsAtMost259Characters) {
    std::string longPath(400, 'x');
    Switches got = Parse(("/S" + longPath + " /N").c_str());
    EXPECT_EQ(got.packagePath, std::string(259, 'x'));
    EXPECT_FALSE(got.launchChecked);  // the rest of the path is skipped, /N still read
}

}  // namespace
