// quorvanectl autostart on|off|status, run as a user runs it, with the
// user's and the system's configuration folders in a folder of the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramPath;
using testsupport::RunProgram;
using testsupport::RunResult;

// An unopened stream gives no characters, so a missing file reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The parent folders are created first, because the test folder starts empty. The temporary stream
// is flushed and closed at the end of the statement.
void Write(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << content;
}

bool HasLine(const std::string& content, const std::string& line) {
  // The added leading newline lets the first line match as well. The line must be followed by a
  // newline, so a last line without one is never found. For example, HasLine("a=1\nb=2\n", "a=1")
  // searches "\na=1\nb=2\n" for "\na=1\n".
  return ("\n" + content).find("\n" + line + "\n") != std::string::npos;
}

// What desktop-file-validate says about the file ("" when it has nothing to
// say); "not installed" when it is not there to ask.
std::string Validate(const std::string& path) {
  // This looks the validator up the way a shell would. When PATH is unset, the search falls back
  // to /usr/bin and /bin.
  const char* searchPath = std::getenv("PATH");
  std::stringstream folders(searchPath != nullptr ? searchPath : "/usr/bin:/bin");
  // The search stops at the first executable copy it finds. An empty PATH element makes the
  // candidate "/desktop-file-validate".
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string tool = folder + "/desktop-file-validate";
    if (access(tool.c_str(), X_OK) != 0) continue;
    const RunResult run = RunProgram({tool, path});
    // stdout and stderr are joined, and a nonzero exit adds "(failed)", so a validator that fails
    // silently still differs from "".
    return run.out + run.err + (run.status == 0 ? "" : "(failed)");
  }
  return "not installed";
}

// The entry passes desktop-file-validate, when that is installed.
void ExpectValidEntry(const std::string& path) {
  const std::string complaints = Validate(path);
  // With no validator installed the check is skipped rather than failed.
  if (complaints != "not installed") {
    EXPECT_EQ(complaints, "") << path;
  }
}

class AutostartTest : public ::testing::Test {
 protected:
  // Every test needs the tray program, because autostart writes an entry that starts it.
  void SetUp() override {
    if (access(ProgramPath("quorvane").c_str(), X_OK) != 0)
      GTEST_SKIP() << "built without the tray program";
  }

  // Config is the XDG_CONFIG_HOME the program sees. The system-wide folder is "xdg" under the same
  // test folder.
  std::string Config() const { return folder.path() + "/config"; }
  std::string Entry() const { return Config() + "/autostart/quorvane.desktop"; }
  std::string SystemEntry() const { return folder.path() + "/xdg/autostart/quorvane.desktop"; }
  // This runs the given copy of quorvanectl with "autostart" and the arguments. XDG_CONFIG_HOME,
  // XDG_CONFIG_DIRS and HOME all point into the test folder, and an empty configHome means
  // Config().
  RunResult Autostart(const std::vector<std::string>& arguments,
                      const std::string& ctl = ProgramPath("quorvanectl"),
                      const std::string& configHome = "") const {
    std::vector<std::string> all = {ctl, "autostart"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(
        all, {"XDG_CONFIG_HOME=" + (configHome.empty() ? Config() : configHome),
              "XDG_CONFIG_DIRS=" + folder.path() + "/xdg", "HOME=" + folder.path() + "/home"});
  }

  testsupport::TempFolder folder;
};

TEST_F(AutostartTest, OnWritesAnEntryForThisProgramAndOffRemovesIt) {
  const std::string tray = ProgramPath("quorvane");
  // With nothing written yet, status exits with 0 and names the user entry it looked for.
  RunResult run = Autostart({"status"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "autostart is off: there is no " + Entry() + "\n");

  // Left by another installation.
  Write(Entry(), "[Desktop Entry]\nType=Application\nName=Quorvane\nExec=/old/quorvane --start\n");
  // An entry whose Exec starts a different path is still reported as on, together with the path
  // this program would use.
  run = Autostart({"status"});
  EXPECT_EQ(run.out, "autostart is on, for another program: " + Entry() +
                         " starts '/old/quorvane --start' when you log in (quorvanectl autostart "
                         "on makes it start " +
                         tray + ")\n");
  // Removing the configuration folder makes the next "on" create both the folder and the entry
  // from nothing.
  fs::remove_all(Config());

  // The folders do not exist yet.
  run = Autostart({"on"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "autostart is on: " + Entry() + " starts " + tray + " --start when you log in\n");
  const std::string entry = Read(Entry());
  for (const std::string& line : std::vector<std::string>{
           "[Desktop Entry]", "Type=Application", "Name=Quorvane", "Icon=quorvane",
           "Exec=" + tray + " --start", "NoDisplay=false", "X-GNOME-Autostart-enabled=true"})
    EXPECT_TRUE(HasLine(entry, line)) << line << " in\n" << entry;
  ExpectValidEntry(Entry());
  run = Autostart({"status"});
  EXPECT_EQ(run.out,
            "autostart is on: " + Entry() + " starts " + tray + " --start when you log in\n");
  // A second "on" succeeds and leaves the file exactly as it was.
  EXPECT_EQ(Autostart({"on"}).status, 0);
  EXPECT_EQ(Read(Entry()), entry);

  run = Autostart({"off"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "autostart is off: removed " + Entry() + "\n");
  EXPECT_FALSE(fs::exists(Entry()));
  // Turning off twice is not an error: the second run exits with 0 and says that there was no
  // entry.
  run = Autostart({"off"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "autostart is off: there was no " + Entry() + "\n");
  EXPECT_EQ(Autostart({"status"}).out, "autostart is off: there is no " + Entry() + "\n");
}

TEST_F(AutostartTest, ARelativeConfigHomeDoesNotCount) {
  const RunResult run = Autostart({"on"}, ProgramPath("quorvanectl"), "config");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.path() + "/home/.config/autostart/quorvane.desktop"));
  EXPECT_FALSE(fs::exists("config/autostart/quorvane.desktop"));
}

// A program folder whose path the Exec line must quote: the copy of
// quorvanectl there writes an entry for the tray program beside it.
TEST_F(AutostartTest, AnOddProgramFolderIsQuoted) {
  // The folder name holds a double quote, a dollar sign, a backslash, a space and a percent sign,
  // each of which the Exec line has to escape.
  const std::string odd = folder.path() + "/my \"tools\" $HOME\\ 100%";
  fs::create_directories(odd);
  const std::string ctl = odd + "/quorvanectl";
  // The tray program is looked for beside the copy being run, not beside the built programs.
  fs::copy_file(ProgramPath("quorvanectl"), ctl);

  // No tray program beside it: nothing to start, nothing written.
  RunResult run = Autostart({"on"}, ctl);
  // The run fails with status 1 before writing anything, so no entry may exist afterwards.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvanectl: there is no tray program to start at " + odd +
                         "/quorvane: reinstall Quorvane\n");
  EXPECT_FALSE(fs::exists(Entry()));

  // A small executable script is enough, because "on" only needs the tray program to exist and be
  // runnable.
  Write(odd + "/quorvane", "#!/bin/sh\n");
  chmod((odd + "/quorvane").c_str(), 0755);
  run = Autostart({"on"}, ctl);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string entry = Read(Entry());
  // Inside the quotes '"', '$' and '\' take a backslash and '%' is doubled;
  // then every backslash is doubled as in any string value.
  EXPECT_TRUE(HasLine(
      entry, "Exec=\"" + folder.path() + R"(/my \\"tools\\" \\$HOME\\\\ 100%%/quorvane" --start)"))
      << entry;
  // TryExec is a plain path without quotes, so only the doubling of backslashes applies. For
  // example, "$HOME\" in the folder name becomes "$HOME\\" in the file.
  EXPECT_TRUE(HasLine(entry, "TryExec=" + folder.path() + R"(/my "tools" $HOME\\ 100%/quorvane)"))
      << entry;
  ExpectValidEntry(Entry());
  run = Autostart({"status"}, ctl);
  // Status reports the path as it is, without any of the escaping used in the file.
  EXPECT_EQ(run.out, "autostart is on: " + Entry() + " starts " + odd +
                         "/quorvane --start when you log in\n");
}

// A system-wide entry starts the program for every user; turning it off for
// one user takes that user's own entry of the same name.
TEST_F(AutostartTest, OffHidesASystemWideEntryForThisUserOnly) {
  const std::string system =
      "[Desktop Entry]\nType=Application\nName=Quorvane\nExec=/usr/bin/quorvane --start\n";
  Write(SystemEntry(), system);
  RunResult run = Autostart({"status"});
  EXPECT_EQ(run.out, "autostart is on: the system-wide entry " + SystemEntry() +
                         " starts it when you log in\n");

  run = Autostart({"off"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "autostart is off: " + Entry() + " keeps the system-wide entry " +
                         SystemEntry() + " from starting it\n");
  EXPECT_TRUE(HasLine(Read(Entry()), "Hidden=true"));
  ExpectValidEntry(Entry());
  EXPECT_EQ(Read(SystemEntry()), system);
  EXPECT_EQ(Autostart({"status"}).out,
            "autostart is off: " + Entry() + " turns it off (Hidden=true)\n");

  // On rewrites the same user entry with Hidden=false and this program's own Exec, so status now
  // reports the user entry, not the system one.
  EXPECT_EQ(Autostart({"on"}).status, 0);
  EXPECT_TRUE(HasLine(Read(Entry()), "Hidden=false"));
  EXPECT_EQ(Autostart({"status"}).out, "autostart is on: " + Entry() + " starts " +
                                           ProgramPath("quorvane") + " --start when you log in\n");
}

TEST_F(AutostartTest, WrongArgumentsChangeNothing) {
  // The three sets are no arguments, an unknown word, and two words where one is expected. Each
  // must exit with 2 and print the usage.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"maybe"}, {"on", "off"}}) {
    const RunResult run = Autostart(arguments);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("usage: quorvanectl autostart on|off|status"), std::string::npos);
  }
  // Rejecting the arguments must happen before any folder is created.
  EXPECT_FALSE(fs::exists(Config()));
}

}  // namespace
