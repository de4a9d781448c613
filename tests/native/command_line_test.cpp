/*
 * Checks ParseCommandLine case by case. Each line is parsed into a fresh RunState whose package
 * path is C:\setup.exe and whose launchChecked is set. The fields the parser writes are then
 * copied into Switches and compared with a table entry, so an entry of {} means the line changed
 * nothing. With builds an entry from the defaults plus the fields a switch should change. Two
 * further tests cover paths too long for the path buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/run_state.h"
#include "shell/command_line.h"

namespace {

// The defaults match the state Parse starts from, so a default Switches is what a line gives when
// none of its switches takes effect.
struct Switches {
    bool checkInstalled = false;
    int continuation = 0;
    bool deleteSelf = false;
    bool registerKeptFiles = false;
    // The only switch on at the start; /N clears it.
    bool launchChecked = true;
    bool continueOnDataError = false;
    bool forceWizard = false;
    bool quiet = false;
    std::string packagePath = "C:\\setup.exe";
    std::string folder;
    std::string log;
    bool tooLong = false;
};

struct Case {
    const char* commandLine;
    Switches expected;
};
// Declared before the table and the suite so that gtest's printer finds it for Case; the
// definition comes after the suite.
void PrintTo(const Case& c, std::ostream* os);

// `path` is the buffer that run.packagePath points at. /S writes its path into it, and the buffer
// is read back after parsing.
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
    s.quiet = run.quiet;
    s.packagePath = path;
    s.folder = run.folderSwitch;
    s.log = run.logPath;
    s.tooLong = run.switchTooLong;
    return s;
}

// The captureless lambdas in the table convert to this function pointer, and each one edits a
// default Switches.
Switches With(void (*edit)(Switches&)) {
    Switches s;
    edit(s);
    return s;
}

// /B keeps at most two digits (/B123 gives 12) and ignores 0 or a missing number. /DEL also works
// as -del in any case, while /DE does nothing. A word that is not a switch stops the parse, so foo
// /A sets nothing and /A foo /N misses /N.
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
         // /R counts when a blank or the end follows it. /RX sets nothing, and /R/A sets only /A.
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
    {"/Q /Z", With([](Switches& s) { s.quiet = true; })},
    {"-q/v", With([](Switches& s) {
         s.quiet = true;
         s.forceWizard = true;
     })},
    // /D= takes a folder with blanks up to the next " /" or the end; /DEL and
    // any other /D... keep their meaning.
    {"/Q /D=C:\\Program Files\\Osprey Studio", With([](Switches& s) {
         s.quiet = true;
         s.folder = "C:\\Program Files\\Osprey Studio";
     })},
    {"/D=C:\\Apps\\Osprey - Beta  /N", With([](Switches& s) {
         // The folder runs up to the next " /", with trailing blanks dropped, so " - " inside the
         // name stays.
         s.folder = "C:\\Apps\\Osprey - Beta";
         s.launchChecked = false;
     })},
    {"/D=\"D:\\My Apps\"/DEL", With([](Switches& s) {
         // A quoted folder loses its quotes, and a switch may follow the closing quote with no
         // blank.
         s.folder = "D:\\My Apps";
         s.deleteSelf = true;
     })},
    {"/D=C:/Apps/Osprey", With([](Switches& s) { s.folder = "C:/Apps/Osprey"; })},
    {"/d=x /delx", With([](Switches& s) {
         // /d= is read in any case, and /delx still sets deleteSelf.
         s.folder = "x";
         s.deleteSelf = true;
     })},
    {"/D", {}},
    {"/D:C:\\Apps", {}},
    {"/D=", {}},
    // /LOG= takes a file up to the next blank, or quoted; any other /L... is ignored.
    {"/LOG=C:\\setup.log /Q", With([](Switches& s) {
         s.log = "C:\\setup.log";
         s.quiet = true;
     })},
    {"/log=\"C:\\My Logs\\setup.log\" /D=C:\\A B", With([](Switches& s) {
         // The quoted log path keeps its blank, and the /D= folder after it runs to the end of the
         // line, blank included.
         s.log = "C:\\My Logs\\setup.log";
         s.folder = "C:\\A B";
     })},
    {"/L /LOG /LOGX=a /N", With([](Switches& s) { s.launchChecked = false; })},
    {"/", {}},
    {"/A /", With([](Switches& s) { s.checkInstalled = true; })},
    {"/S\"C:\\My Files\\pkg.bin\" /N", With([](Switches& s) {
         // /S takes the path right after it, quoted if it holds blanks. Unquoted and after a
         // blank, the path stops at the next blank. The leftover word Files\pkg.bin is not a
         // switch, so it ends the parse and /N is lost.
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
         // A quoted UNC path keeps its leading double backslash, and /DEL right after the closing
         // quote still counts. An unterminated quote, as in the case above, takes the rest of the
         // line.
         s.packagePath = "\\\\server\\share\\setup.bin";
         s.deleteSelf = true;
     })},
};

class CommandLine : public ::testing::TestWithParam<Case> {};

// Each field is compared on its own, so a failure names the switch that differs.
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
    EXPECT_EQ(got.quiet, c.expected.quiet);
    EXPECT_EQ(got.folder, c.expected.folder);
    EXPECT_EQ(got.log, c.expected.log);
    EXPECT_EQ(got.tooLong, c.expected.tooLong);
}

// Command lines hold characters gtest does not allow in test names, so each case is named by its
// index instead.
INSTANTIATE_TEST_SUITE_P(Switches, CommandLine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "line_" + std::to_string(info.index);
                         });

// Shows the command line in failure messages instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.commandLine << '"'; }

TEST(CommandLinePath, KeepsAtMost259Characters) {
    std::string longPath(400, 'x');
    // The 400-character /S path is cut to 259 characters in the path buffer. The rest of that word
    // is skipped rather than read as a new word, so /N still takes effect.
    Switches got = Parse(("/S" + longPath + " /N").c_str());
    EXPECT_EQ(got.packagePath, std::string(259, 'x'));
    EXPECT_FALSE(got.launchChecked);  // the rest of the path is skipped, /N still read
    EXPECT_FALSE(got.tooLong);        // a package path has always been cut, not refused
}

// A folder or a log file that does not fit is not cut to another place: the
// run is refused, and the switches after it are still read.
TEST(CommandLinePath, AFolderOrLogTooLongToKeepRefusesTheRun) {
    const std::string longPath = "C:\\" + std::string(300, 'x');
    const std::string lines[] = {"/D=" + longPath + " /N", "/LOG=" + longPath + " /N",
                                 "/D=\"" + longPath + "\" /N"};
    for (const std::string& line : lines) {
        Switches got = Parse(line.c_str());
        EXPECT_TRUE(got.tooLong) << line;
        EXPECT_FALSE(got.launchChecked) << line;
    }
    // A folder of 259 characters, the same length the /S test keeps, is accepted.
    const std::string fits = "C:\\" + std::string(256, 'x');  // 259 characters
    EXPECT_FALSE(Parse(("/D=" + fits).c_str()).tooLong);
}

}  // namespace
