// The tray program run as a user runs it (on the offscreen platform): one
// per user, a second start hands over and ends, /Kill closes it, a killed
// one leaves nothing behind that stops the next, an old firmware's prompt
// ends it on Cancel, and settings files far too large are not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/file_io.h"
#include "tests/support/process_io.h"
#include "tests/support/sim_process.h"

namespace {

// Each test gets its own temporary folder. The simulated keyboard, data, config and runtime
// folders all live under it, so programs started by one test never meet programs or settings from
// another.
class ProgramTest : public ::testing::Test {
 protected:
  // The runtime folder must exist with mode 0700 before any program starts, because
  // XDG_RUNTIME_DIR points at it and Running() looks for the socket beneath it.
  ProgramTest() { mkdir((folder.path() + "/run").c_str(), 0700); }

  // An empty answers string adds no variable at all. Environment("cancel") therefore gives seven
  // entries, the last being QUORVANE_MESSAGE_ANSWERS=cancel, while Environment() gives six.
  std::vector<std::string> Environment(const std::string& answers = "") const {
    std::vector<std::string> environment = {"CORVIAL_SIM_DIR=" + folder.path() + "/sim",
                                            "XDG_DATA_HOME=" + folder.path() + "/data",
                                            "XDG_CONFIG_HOME=" + folder.path() + "/config",
                                            "XDG_RUNTIME_DIR=" + folder.path() + "/run",
                                            "QT_QPA_PLATFORM=offscreen",
                                            "LC_ALL=en_US.UTF-8"};
    if (!answers.empty()) environment.push_back("QUORVANE_MESSAGE_ANSWERS=" + answers);
    return environment;
  }
  // The program path always comes first, followed by the arguments in the order given. For
  // example, Quorvane({"/KILL"}) gives {path, "/KILL"}.
  std::vector<std::string> Quorvane(const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> all = {testsupport::ProgramPath("quorvane")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }
  // This checks only that the socket file exists, not that anyone listens on it. A socket left
  // behind by a killed program therefore still counts as running, which the killed-program test
  // relies on.
  bool Running() const {
    struct stat info;
    return stat((folder.path() + "/run/quorvane/PX42T07B-1_M710LTX_204-Q.socket").c_str(), &info) ==
           0;
  }

  testsupport::TempFolder folder;
};

TEST_F(ProgramTest, OneProgramPerUserASecondStartHandsOverAndKillClosesIt) {
  testsupport::SimProcess sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state");
  testsupport::RunningProgram first(Quorvane(), Environment());
  // Waiting for the socket before the second start matters: without it, the second start could
  // find nobody and become the first instance itself.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Running(); }));
  const auto second = testsupport::RunProgram(Quorvane(), Environment());
  EXPECT_EQ(second.status, 0) << second.err;
  const auto kill = testsupport::RunProgram(Quorvane({"/KILL"}), Environment());
  EXPECT_EQ(kill.status, 0) << kill.err;
  // Wait returns only once the first program has ended, so status 0 here shows that /KILL closed
  // it.
  const auto result = first.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
  // Nothing to close any more: /Kill finds nobody and ends.
  EXPECT_EQ(testsupport::RunProgram(Quorvane({"--kill"}), Environment()).status, 0);
}

// No SimProcess is started here, so there is no keyboard, and "ok" answers the message the program
// shows.
TEST_F(ProgramTest, OpeningWithoutAKeyboardSaysSoAndShowsNoWindow) {
  testsupport::RunningProgram first(Quorvane(), Environment("ok"));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Running(); }));
  EXPECT_EQ(testsupport::RunProgram(Quorvane(), Environment()).status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(testsupport::RunProgram(Quorvane({"/Kill"}), Environment()).status, 0);
  const auto result = first.Wait();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.err.find(
                "quorvane: message: No keyboard was found. Connect the keyboard and try again."),
            std::string::npos)
      << result.err;
}

// The inner scope ends the first RunningProgram before the next one is started.
TEST_F(ProgramTest, AKilledProgramLeavesNothingThatStopsTheNextStart) {
  {
    testsupport::RunningProgram first(Quorvane({"/Start"}), Environment());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Running(); }));
    // SIGKILL gives the program no chance to remove its socket, which is why Running() is still
    // true after the scope.
    first.Signal(SIGKILL);
    first.Wait();
  }
  ASSERT_TRUE(Running()) << "its socket is still there";
  // WaitUntil(Running()) cannot tell when this start is ready, since the old socket file already
  // exists, so a fixed sleep is used instead.
  testsupport::RunningProgram next(Quorvane({"/Start"}), Environment());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto kill = testsupport::RunProgram(Quorvane({"/Kill"}), Environment());
  EXPECT_EQ(kill.status, 0);
  EXPECT_EQ(next.Wait().status, 0) << "it ran, and /Kill reached it";
}

TEST_F(ProgramTest, AnOldFirmwaresPromptEndsTheProgramOnCancel) {
  testsupport::SimProcess sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state",
                              {"--firmware", "0x0107"});
  testsupport::RunningProgram program(Quorvane(), Environment("cancel"));
  // No /Kill is sent, so Wait returns only because Cancel on the prompt ended the program.
  const auto result = program.Wait();
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.err.find("quorvane: message: Aktualisierung der Version: Die aktuelle Version "
                            "ist zu niedrig!"),
            std::string::npos)
      << result.err;
}

// Gigabytes of settings (the registry file, the per-user ini beside the
// profiles) that take no room on the disk: the program starts on the
// keyboard, says each on stderr and reads neither.
TEST_F(ProgramTest, SettingsFilesFarTooLargeAreSaidAndNotRead) {
  const std::string registry = folder.path() + "/config/quorvane/registry.reg";
  const std::string ini = folder.path() + "/data/M710LTX_204-Q/wskb.ini";
  // Sizes are 1 << 30 = 1 GiB for the registry and 2 << 30 = 2 GiB for the ini. ftruncate on a new
  // file makes them sparse, so no real disk space is used.
  for (const auto& [path, size] : {std::pair{registry, off_t{1} << 30}, {ini, off_t{2} << 30}}) {
    // The config and data folders do not exist yet, so each file's parent folder is created first.
    ASSERT_TRUE(platform::EnsureFolder(platform::FolderOf(path)));
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }
  testsupport::SimProcess sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state");
  testsupport::RunningProgram program(Quorvane(), Environment());
  // Running, the keyboard read and its lighting too: the colour layout in
  // use has been written to the keyboard, which starts all white.
  const std::string white = "\"key_colours\":[\"" + std::string(126 * 6, 'f');
  // The condition holds once the socket exists and the dump no longer contains the all-'f' prefix,
  // meaning the program has written its colour layout.
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return Running() && sim.Control("dump").find(white) == std::string::npos; }, 60));
  // Bytes read and peak memory are taken before /Kill, so they cover the whole startup, including
  // any look at the large files.
  const uint64_t read = testsupport::BytesRead(program.pid());
  const uint64_t peak = testsupport::PeakMemoryKilobytes(program.pid());
  EXPECT_EQ(testsupport::RunProgram(Quorvane({"/Kill"}), Environment()).status, 0);
  const auto result = program.Wait();
  EXPECT_EQ(result.status, 0);

  EXPECT_GT(read, 0u);
  // The limit is 256 << 20 = 268,435,456 bytes. Reading either file whole would exceed it.
  EXPECT_LT(read, uint64_t{256} << 20) << "bytes read";
  EXPECT_GT(peak, 0u);
  // The limit is 768 << 10 = 786,432 kilobytes, less than the 1 GiB registry file.
  EXPECT_LT(peak, uint64_t{768} << 10) << "kilobytes at most";
  // Each message must appear exactly once: a second search starting just after the first match
  // must fail.
  for (const std::string& path : {registry, ini}) {
    const std::string said = "quorvane: " + path + " is not read: it is larger than 4 MB\n";
    const std::size_t at = result.err.find(said);
    EXPECT_NE(at, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(said, at + 1), std::string::npos) << "said once";
  }
  struct stat info;
  ASSERT_EQ(stat(registry.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, off_t{1} << 30) << "kept as it is";
}

// rfind with position 0 is a prefix test. Running() being false afterwards shows that neither call
// claimed the instance.
TEST_F(ProgramTest, HelpAndVersionAnswerWithoutStarting) {
  const auto help = testsupport::RunProgram(Quorvane({"--help"}), Environment());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--start"), std::string::npos);
  const auto version = testsupport::RunProgram(Quorvane({"--version"}), Environment());
  EXPECT_EQ(version.out.rfind("quorvane ", 0), 0u);
  EXPECT_FALSE(Running());
}

}  // namespace
