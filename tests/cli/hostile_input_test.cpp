// What users and damaged files throw at quorvanectl: files that cannot go
// into the keyboard, export onto things that are not files, a full disk,
// names with terminal escapes, two keyboards, and interrupts in the middle
// of a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <thread>

#include "app/single_instance.h"
#include "tests/cli/shared_keyboard.h"
#include "tests/profiles/profile_bytes.h"
#include "tests/support/small_disk.h"

namespace {

namespace fs = std::filesystem;
using profiletest::EntryAt;
using profiletest::PutU16;
using profiletest::PutU32;

// Writes the bytes atomically; ASSERT_TRUE ends only this helper on failure, after recording a
// fatal failure.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(platform::ReplaceFileAtomically(
      path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// A valid file: A plays the one macro, named `name`.
std::vector<uint8_t> OneMacroFile(const std::u16string& name) {
  // The header counts one macro record, and entry 0x1E of area 0 is set to play macro 1, which is
  // the record appended below.
  std::vector<uint8_t> file = profiletest::HeaderOnlyFile(1, 0);
  PutU16(file, EntryAt(0, 0x1E), model::kActionMacro);
  PutU32(file, EntryAt(0, 0x1E) + 4, 1);
  const model::MacroRecord macro = profiletest::Macro(1, name);
  file.insert(file.end(), macro.bytes().begin(), macro.bytes().end());
  return file;
}

// The result of ReadWholeFile is not checked; callers only compare the returned contents with one
// another.
std::string ReadFile(const std::string& path) {
  std::string content;
  platform::ReadWholeFile(path, &content);
  return content;
}

class HostileInputTest : public ::testing::Test {
 protected:
  // The factory keyboard is exported to factory.fwc and saved once. SetUp restores that state
  // before each test, so every test starts from factory settings.
  static void SetUpTestSuite() {
    keyboard = new clitest::SharedKeyboard;
    ASSERT_EQ(keyboard->Ctl({"export", keyboard->Path("factory.fwc")}).status, 0);
    keyboard->Save("factory.state");
  }
  static void TearDownTestSuite() {
    delete keyboard;
    keyboard = nullptr;
  }
  void SetUp() override { keyboard->Restore("factory.state"); }

  static std::string Path(const std::string& name) { return keyboard->Path(name); }
  static clitest::SharedKeyboard* keyboard;
};

clitest::SharedKeyboard* HostileInputTest::keyboard = nullptr;

TEST_F(HostileInputTest, FilesThatCannotGoInLeaveKeyboardAndWorkingFileAlone) {
  std::vector<uint8_t> truncated = OneMacroFile(u"M");
  // Cutting 100 bytes gives the expected message "49244 of 49344 bytes", where 49344 − 100 =
  // 49244.
  truncated.resize(truncated.size() - 100);
  WriteBytes(Path("truncated.fwc"), truncated);
  std::vector<uint8_t> dangling = OneMacroFile(u"M");
  // The entry now names macro 7, while the file holds only macro 1.
  PutU32(dangling, EntryAt(0, 0x1E) + 4, 7);
  WriteBytes(Path("dangling.fwc"), dangling);
  std::vector<uint8_t> function = OneMacroFile(u"M");
  // Entry 0x1F (31) of area 2 becomes an unknown function. The messages number areas from 0 and
  // entries in decimal, as with entry 0x1E, which is shown as 30 in the dangling case.
  PutU16(function, EntryAt(2, 0x1F), model::kActionFunction);
  PutU32(function, EntryAt(2, 0x1F) + 4, 0xFFFF);
  WriteBytes(Path("function.fwc"), function);
  ASSERT_EQ(mkfifo(Path("fifo.fwc").c_str(), 0600), 0);

  // The working file is compared after all imports, so none of the refused imports may have
  // rewritten it.
  const std::string workingFile = Path("data/M710LTX_204-Q/$Profile0");
  const std::string working = ReadFile(workingFile);
  const std::string before = keyboard->Dump();
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"truncated.fwc", "is shorter than its header says (49244 of 49344 bytes)"},
      {"dangling.fwc",
       "cannot be written to the keyboard as it is: profile 0, entry 30 holds a "
       "macro that is not in the file"},
      {"function.fwc", "profile 2, entry 31 holds an unknown keyboard function"},
      {"fifo.fwc", "is not a regular file"},
      {"missing.fwc", "does not exist"},
  };
  // Each refusal must be status 1 with its reason and the reassurance. After the loop, the
  // keyboard dump and the working file must be unchanged.
  for (const auto& c : cases) {
    const auto run = keyboard->Ctl({"import", Path(c.name)});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Your current settings have not been changed."), std::string::npos);
  }
  EXPECT_EQ(keyboard->Dump(), before);
  EXPECT_EQ(ReadFile(workingFile), working);
}

TEST_F(HostileInputTest, ExportReplacesOnlyRegularFilesAndFollowsLinks) {
  ASSERT_EQ(mkfifo(Path("export.fifo").c_str(), 0600), 0);
  // The FIFO is refused and must still be a FIFO afterwards, so it was not replaced by a regular
  // file.
  const auto toFifo = keyboard->Ctl({"export", Path("export.fifo")});
  EXPECT_EQ(toFifo.status, 1);
  EXPECT_EQ(toFifo.err,
            "quorvanectl: cannot write " + Path("export.fifo") + ": it is not a regular file\n");
  EXPECT_TRUE(fs::is_fifo(Path("export.fifo")));

  const auto toDevice = keyboard->Ctl({"export", "/dev/null"});
  EXPECT_EQ(toDevice.status, 1);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::create_directory(Path("backups"));
  // The link points into backups/, whose real.fwc does not exist yet. The export must write
  // through the link and leave latest.fwc a symlink.
  fs::create_symlink(Path("backups/real.fwc"), Path("latest.fwc"));
  const auto toLink = keyboard->Ctl({"export", Path("latest.fwc")});
  EXPECT_EQ(toLink.status, 0) << toLink.err;
  EXPECT_TRUE(fs::is_symlink(Path("latest.fwc")));
  // SetUp restored the factory state, so the export through the link must equal the suite's
  // factory export.
  EXPECT_EQ(ReadFile(Path("backups/real.fwc")), ReadFile(Path("factory.fwc")));
}

TEST_F(HostileInputTest, AFullDiskIsAFailureTheUserHearsAbout) {
  // The profile folder on a disk too small for the working file.
  const std::string data = Path("data/M710LTX_204-Q");
  // The folder is emptied and re-created before the 16 KiB disk is mounted on it. Without root the
  // test is skipped rather than failed.
  fs::remove_all(data);
  fs::create_directories(data);
  testsupport::SmallDisk disk(data, 16 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  // one.fwc is written outside the profile folder, so its size does not count against the small
  // disk.
  WriteBytes(Path("one.fwc"), OneMacroFile(u"M"));

  // A whole overwrite needs its backup first: without room for it nothing
  // is written.
  const std::string before = keyboard->Dump();
  // Both an import and "lighting defaults" rewrite everything; each must fail with the backup
  // message and leave the keyboard dump unchanged.
  for (const std::vector<std::string>& whole :
       {std::vector<std::string>{"import", Path("one.fwc")}, {"lighting", "defaults"}}) {
    const auto run = keyboard->Ctl(whole);
    EXPECT_EQ(run.status, 1) << whole[0];
    EXPECT_NE(run.err.find("could not be backed up, so nothing was written"), std::string::npos)
        << run.err;
  }
  EXPECT_EQ(keyboard->Dump(), before);

  // A change of one key is made, and the working file that could not follow
  // is said.
  const auto assign = keyboard->Ctl({"assign", "A", "key:B"});
  // The run is still status 1, because the error names the working file that could not be saved.
  EXPECT_EQ(assign.status, 1);
  EXPECT_NE(assign.err.find("the working profile file could not be saved: No space left on device"),
            std::string::npos)
      << assign.err;
}

TEST_F(HostileInputTest, NamesReachTheTerminalWithoutTheirEscapes) {
  // The name carries ESC and BEL characters, which start a colour change and a title change on a
  // terminal.
  WriteBytes(Path("escape.fwc"), OneMacroFile(u"red\x1b[31m\x1b]0;title\x07"));
  ASSERT_EQ(keyboard->Ctl({"import", Path("escape.fwc")}).status, 0);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"macro", "list"}, {"macro", "show", "1"}, {"keys"}}) {
    const auto run = keyboard->Ctl(command);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << command[0];
    EXPECT_EQ(run.out.find('\x07'), std::string::npos) << command[0];
    // In the C++ source, "\\x1b" is a literal backslash followed by x1b. Each raw control
    // character must be printed as that visible text.
    EXPECT_NE(run.out.find("red\\x1b[31m\\x1b]0;title\\x07"), std::string::npos) << run.out;
  }
  const auto json = keyboard->Ctl({"macro", "list", "--json"});
  EXPECT_NE(json.out.find("red\\u001b[31m"), std::string::npos) << json.out;
}

TEST_F(HostileInputTest, WithTwoKeyboardsTheUserIsToldWhichAndChooses) {
  // A second simulator process named "second" in the same folder, so quorvanectl finds two
  // keyboards.
  testsupport::SimProcess second(Path("sim"), "second", Path("second.state"));
  const auto info = keyboard->Ctl({"profile"});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err,
            "quorvanectl: 2 keyboards are attached; using keyboard 1 (choose one with --device "
            "1..2)\n");
  // The library lists them by name: "kbd" before "second".
  EXPECT_EQ(keyboard->Ctl({"--device", "2", "profile", "3"}).status, 0);
  // The dump counts profiles from 0, so CLI profile 3 appears as 2. Keyboard 1's dump must still
  // show 0, so only the chosen keyboard changed.
  EXPECT_NE(second.Control("dump").find("\"active_profile\":2"), std::string::npos);
  EXPECT_NE(keyboard->Dump().find("\"active_profile\":0"), std::string::npos);
  // --device is also accepted after the subcommand; with a choice made, no warning is printed.
  const auto chosen = keyboard->Ctl({"profile", "--device", "2"});
  EXPECT_EQ(chosen.out, "3\n");
  EXPECT_EQ(chosen.err, "");
  const auto none = keyboard->Ctl({"--device", "3", "profile"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "quorvanectl: there is no keyboard 3 attached\n");
  // A --device value that is not a number is a usage error, status 2, unlike the out-of-range 3,
  // which is status 1.
  EXPECT_EQ(keyboard->Ctl({"--device", "x", "profile"}).status, 2);
}

TEST_F(HostileInputTest, ARunningTrayProgramIsToldOfEveryChangeAndOfNothingElse) {
  // The tray program's side of it: the lock and the socket it listens on.
  const std::string runtime = Path("run/quorvane");
  mkdir(runtime.c_str(), 0700);
  app::SingleInstance tray(runtime);
  ASSERT_EQ(tray.TryClaim(), app::SingleInstance::Claim::kFirst);
  // Runs the command on another thread and polls Accept every 2 ms until it ends, returning the
  // last request accepted, or nullopt if none came.
  auto told = [&](const std::vector<std::string>& command) {
    auto run = std::async(std::launch::async, [&] { return keyboard->Ctl(command); });
    // A command that tells waits for the answer, so it cannot end before
    // its request is taken.
    std::optional<app::InstanceRequest> request;
    while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
      if (auto accepted = tray.Accept()) request = accepted;
    EXPECT_EQ(run.get().status, 0) << command[0];
    return request;
  };
  // Every command that writes sends kReload; the reading commands below must send nothing.
  EXPECT_EQ(told({"assign", "F5", "key:A"}), app::InstanceRequest::kReload);
  EXPECT_EQ(told({"profile", "2"}), app::InstanceRequest::kReload);
  EXPECT_EQ(told({"lighting", "set", "--brightness", "1"}), app::InstanceRequest::kReload);
  EXPECT_EQ(told({"keys"}), std::nullopt) << "reading changes nothing";
  EXPECT_EQ(told({"lighting"}), std::nullopt);
}

TEST_F(HostileInputTest, AnInterruptLetsTheWriteUnderWayFinishOrClosesItsBracket) {
  WriteBytes(Path("one.fwc"), OneMacroFile(u"M"));
  const std::string before = keyboard->Dump();
  ASSERT_EQ(keyboard->Ctl({"import", Path("one.fwc")}).status, 0);
  const std::string after = keyboard->Dump();

  for (int signals : {1, 2}) {
    SCOPED_TRACE(std::to_string(signals) + " interrupt(s)");
    keyboard->Restore("factory.state");
    // Slow replies, so the signal arrives in the middle of the work.
    ASSERT_EQ(keyboard->sim().Control("latency 40"), "");
    std::vector<std::string> environment = keyboard->Environment();
    // The 500 ms reply timeout exceeds the 40 ms latency, so the slow replies do not count as
    // faults.
    environment.push_back("QUORVANE_REPLY_TIMEOUT_MS=500");  // longer than the latency
    testsupport::RunningProgram run(keyboard->Command({"import", Path("one.fwc")}), environment);
    // Well into the write, which follows the read of the whole keyboard.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    // The second pass follows SIGINT with SIGTERM 50 ms later. With two signals, a partial write
    // is allowed only if the run says "part of".
    run.Signal(SIGINT);
    if (signals == 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      run.Signal(SIGTERM);
    }
    const auto result = run.Wait();
    ASSERT_EQ(keyboard->sim().Control("clear-faults"), "");
    // 130 is 128 plus SIGINT's number 2; a following SIGTERM must not change the status.
    EXPECT_EQ(result.status, 130) << "the first signal's number" << result.err;
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    const std::string now = keyboard->Dump();
    if (signals == 1)
      EXPECT_TRUE(now == before || now == after) << result.err;
    else
      EXPECT_TRUE(now == before || now == after || result.err.find("part of") != std::string::npos)
          << result.err;
    // The simulator's configuration bracket must be closed whichever way the run ended.
    EXPECT_EQ(keyboard->sim().Control("config"), "closed") << "no bracket left open";
  }
}

}  // namespace
