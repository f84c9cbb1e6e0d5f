// The simulator as a process: endpoints, control socket, trace, state file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "sim/byte_order.h"
#include "sim/hex.h"
#include "sim/report_packet.h"
#include "sim/sim_keyboard.h"
#include "tests/sim/process_test_support.h"

namespace {

using namespace simtest;
using sim::MakeRequest;

// Copies a fixed-size report into the byte vector that SendReport takes.
std::vector<uint8_t> Bytes(const sim::Report& report) {
  return {report.begin(), report.end()};
}

// Closes a descriptor when the test ends.
struct Fd {
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    // Only a non-negative descriptor is closed, so destroying an Fd that holds a failed Connect
    // result of -1 does nothing.
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

class sim_process : public testing::Test {
 protected:
  // Every path lives under the per-test temporary folder. The control socket is a hidden entry
  // beside the keyboard folder, and both sit inside the watched directory. The state, trace and
  // captured stderr files sit outside it.
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    dir_ = temp_.path() + "/watch";
    folder_ = dir_ + "/kb";
    control_ = dir_ + "/.kb.control";
    state_ = temp_.path() + "/state.txt";
    trace_ = temp_.path() + "/trace.txt";
    stderr_ = temp_.path() + "/stderr.txt";
  }

  // Launches the simulator on these paths plus any extra flags, then blocks until it prints its
  // "plugged " line. A child that never gets that far fails the test and shows its stderr.
  void Start(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--dir",  dir_, "--state", state_,
                                          "--name", "kb", "--trace", trace_};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    child_ = std::make_unique<Child>(arguments, stderr_);
    auto line = child_->WaitForLine("plugged ");
    ASSERT_TRUE(line) << ReadFile(stderr_);
    // The announced path must be the keyboard folder itself.
    EXPECT_EQ(*line, "plugged " + folder_);
  }

  // Each interface is an entry inside the keyboard folder named after it.
  int Connect(const char* interface) { return ConnectReports(folder_ + "/" + interface); }

  // A request and its reply over a fresh connection.
  std::vector<uint8_t> Transact(const sim::Report& request) {
    // Opens a new cfg connection on every call. The Fd closes it on return, so no later reply
    // lands on it.
    Fd cfg(Connect("cfg"));
    EXPECT_GE(cfg.fd, 0);
    EXPECT_TRUE(SendReport(cfg.fd, Bytes(request)));
    return ReceiveReport(cfg.fd).report;
  }

  // Runs the program a second time in dump mode. It reads the state file directly rather than
  // asking the running simulator.
  std::string Dump() {
    auto finished = RunProgram({"--state", state_, "--dump"});
    EXPECT_EQ(finished.status, 0);
    return finished.out;
  }

  TempDir temp_;
  std::string dir_, folder_, control_, state_, trace_, stderr_;
  std::unique_ptr<Child> child_;
};

TEST_F(sim_process, PlugsInAsTheLayoutDescribes) {
  Start();
  // The device file lists vendor, product and then one line per interface, in this order.
  EXPECT_EQ(ReadFile(folder_ + "/device"),
            "vendor 0c45\nproduct 5004\ninterface cfg ff1c 0092\ninterface cons 000c 0001\n"
            "interface led 0008 0089\n");
  // No staging entries named .kb.tmp or .kb.gone remain once the folder is in place.
  for (const char* entry : {"/.kb.tmp", "/.kb.gone"}) EXPECT_FALSE(Exists(dir_ + entry));
  struct stat info;
  // The control socket is readable and writable by its owner only, and the watched directory is
  // closed to other users.
  ASSERT_EQ(::stat(control_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(sim_process, RepliesGoToEveryConfigClient) {
  Start();
  Fd asking(Connect("cfg"));
  Fd watching(Connect("cfg"));
  ASSERT_GE(asking.fd, 0);
  ASSERT_GE(watching.fd, 0);
  // Connecting alone counts nothing.
  EXPECT_EQ(Control(control_, "stats"), "ok received=0 replied=0");
  // Asks for 44 bytes of the settings block from offset 0, on one client only.
  ASSERT_TRUE(SendReport(asking.fd, Bytes(MakeRequest(sim::kReadSettingsBlock, 44, 0))));
  for (int fd : {asking.fd, watching.fd}) {
    // Both clients get the same reply, not just the one that asked.
    auto reply = ReceiveReport(fd).report;
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reply[3], sim::kReadSettingsBlock);
    EXPECT_EQ(reply[4], 44);
    EXPECT_EQ(reply[7], sim::kStatusOk);
    // Bytes 1 and 2 hold a little-endian checksum over the packet.
    EXPECT_EQ(sim::GetU16Le(reply, 1), sim::PacketSum(std::span<const uint8_t, 64>(reply)));
    // The settings data starts at byte 8. Its word at offset 8 reads 0x0108 and its byte at offset
    // 11 reads 32. The dump shows the same values as firmware 264 and macro_units 32.
    EXPECT_EQ(sim::GetU16Le(reply, 8 + 8), 0x0108);
    EXPECT_EQ(reply[8 + 11], 32);
  }
  // The one reply sent to two clients counts once.
  EXPECT_EQ(Control(control_, "stats"), "ok received=1 replied=1");
}

TEST_F(sim_process, DumpReadsTheSavedStateWhileRunning) {
  Start();
  std::vector<uint8_t> entries = {0x02, 0x02, 0x04, 0x06, 0xA2, 0x01};
  // The offset 378 + 30 lands 30 bytes into the second key map. The check below finds that map's
  // hex string and reads 12 hex digits starting 60 digits, that is 30 bytes, into it.
  auto reply = Transact(MakeRequest(sim::kWriteKeyMap, 6, 378 + 30, entries));
  ASSERT_EQ(reply.size(), 64u);
  ASSERT_EQ(reply[7], sim::kStatusOk);

  std::string dump = Dump();
  EXPECT_EQ(dump.back(), '\n');
  // The dump is one line of JSON, and its only newline is the last character.
  EXPECT_EQ(dump.find('\n'), dump.size() - 1);
  // Same object as the running keyboard's own.
  EXPECT_EQ("ok " + dump.substr(0, dump.size() - 1), Control(control_, "dump"));
  size_t second = dump.find("\"keymaps\":[\"");
  ASSERT_NE(second, std::string::npos);
  // Skips past the first map's closing quote, the comma and the second map's opening quote.
  second = dump.find("\",\"", second) + 3;
  EXPECT_EQ(dump.substr(second + 60, 12), sim::ToHex(entries));
  // Each top-level field must appear; firmware 264 is 0x0108 written in decimal.
  for (const char* key : {"\"firmware\":264,", "\"active_profile\":0,", "\"macro_units\":32,",
                          "\"settings\":\"", "\"default_matrix\":\"", "\"macro_area\":\"",
                          "\"lighting\":\"", "\"key_colours\":[\"", "\"indicator\":\""}) {
    EXPECT_NE(dump.find(key), std::string::npos) << key;
  }
}

TEST_F(sim_process, TraceRecordsEveryReportInOrder) {
  Start();
  Fd cons(Connect("cons"));
  Fd led(Connect("led"));
  // Asks for 56 bytes of the lighting area from offset 42.
  auto request = MakeRequest(sim::kReadLightingArea, 56, 42);
  auto reply = Transact(request);
  ASSERT_EQ(reply.size(), 64u);
  ASSERT_TRUE(SendReport(led.fd, {0x05, 0x03}));
  // Waits for the led write to reach the trace before raising the event, so the trace order
  // checked below is fixed.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(trace_).find("> led") != std::string::npos; }));
  ASSERT_EQ(Control(control_, "event bank"), "ok");

  // Each trace line is "> " for a report that came in or "< " for one sent out, then the interface
  // name and the hex bytes. The bank event shows up as ff02 on cons.
  std::string expected = "> cfg " + sim::ToHex(request) + "\n< cfg " + sim::ToHex(reply) +
                         "\n> led 0503\n< cons ff02\n";
  EXPECT_EQ(ReadFile(trace_), expected);
  // The indicator is part of the saved state.
  EXPECT_NE(Dump().find("\"indicator\":\"0503\""), std::string::npos);
}

TEST_F(sim_process, ControlUnplugPlugAndEvents) {
  Start();
  Fd cons(Connect("cons"));
  Fd cfg(Connect("cfg"));
  ASSERT_GE(cons.fd, 0);
  ASSERT_EQ(Control(control_, "event bank"), "ok");
  // The bank event reaches cons clients as FF 02.
  EXPECT_EQ(ReceiveReport(cons.fd).report, (std::vector<uint8_t>{0xFF, 0x02}));
  ASSERT_EQ(Control(control_, "event 0x1811"), "ok");
  // A numeric event is sent as its 16-bit value in little-endian order, so 0x1811 arrives as 11
  // 18.
  EXPECT_EQ(ReceiveReport(cons.fd).report, (std::vector<uint8_t>{0x11, 0x18}));

  // Unplugging removes the folder and hangs up every open client.
  ASSERT_EQ(Control(control_, "unplug"), "ok");
  EXPECT_FALSE(Exists(folder_));
  EXPECT_TRUE(ReceiveReport(cons.fd).hungUp);
  EXPECT_TRUE(ReceiveReport(cfg.fd).hungUp);
  // With nothing plugged in, an event is refused. The rfind at position 0 is a starts-with check.
  EXPECT_EQ(Control(control_, "event bank").rfind("error ", 0), 0u);

  ASSERT_EQ(Control(control_, "plug"), "ok");
  // Plugging in again announces itself the same way as the first start.
  EXPECT_TRUE(child_->WaitForLine("plugged "));
  auto reply = Transact(MakeRequest(sim::kTestCommand, 0, 0));
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(reply[7], sim::kStatusOk);
  // An unknown control command is an error.
  EXPECT_EQ(Control(control_, "frobnicate").rfind("error ", 0), 0u);
}

TEST_F(sim_process, BootRequestAndUnplugFaultDisconnectUntilPlug) {
  Start();
  Fd cfg(Connect("cfg"));
  // The boot request gets no reply. The connection is hung up and the keyboard stays unplugged
  // until it is told to plug in again.
  ASSERT_TRUE(SendReport(cfg.fd, Bytes(sim::MakeBootRequest())));
  EXPECT_TRUE(ReceiveReport(cfg.fd).hungUp);
  EXPECT_FALSE(Exists(folder_));
  ASSERT_EQ(Control(control_, "plug"), "ok");
  ASSERT_TRUE(child_->WaitForLine("plugged "));
  EXPECT_EQ(Transact(MakeRequest(sim::kTestCommand, 0, 0)).size(), 64u);

  // Arms an unplug that strikes on the next request, which is received but never answered.
  ASSERT_EQ(Control(control_, "unplug-after 1"), "ok");
  Fd again(Connect("cfg"));
  ASSERT_TRUE(SendReport(again.fd, Bytes(MakeRequest(sim::kTestCommand, 0, 0))));
  EXPECT_TRUE(ReceiveReport(again.fd).hungUp);
  EXPECT_FALSE(Exists(folder_));
  // Received counts the boot request, the test command and the lost request; only the test command
  // was answered.
  EXPECT_EQ(Control(control_, "stats"), "ok received=3 replied=1");
}

TEST_F(sim_process, ReplyFaultsOverTheControlSocket) {
  Start();
  // Forces the status byte fe onto the next reply only.
  ASSERT_EQ(Control(control_, "status fe 1"), "ok");
  EXPECT_EQ(Transact(MakeRequest(sim::kTestCommand, 0, 0)).at(7), sim::kStatusBadArgument);
  // The next reply names the wrong command at byte 3. The request itself still takes effect, as
  // the open config below shows.
  ASSERT_EQ(Control(control_, "wrong 1"), "ok");
  EXPECT_EQ(Transact(MakeRequest(sim::kConfigBegin, 0, 0)).at(3), sim::kTestCommand);
  EXPECT_EQ(Control(control_, "config"), "ok open");
  // Drops the next reply without sending it.
  ASSERT_EQ(Control(control_, "drop 1"), "ok");
  Fd cfg(Connect("cfg"));
  ASSERT_TRUE(SendReport(cfg.fd, Bytes(MakeRequest(sim::kConfigEnd, 0, 0))));
  // This ReceiveReport gives up after 300 ms and reports a timeout.
  EXPECT_TRUE(ReceiveReport(cfg.fd, std::chrono::milliseconds(300)).timedOut);
  // Carried out all the same.
  EXPECT_TRUE(WaitUntil([&] { return Control(control_, "config") == "ok closed"; }));
  // Latency and a second drop are set only to show that clear-faults removes both, since the next
  // request is answered at once with status ok.
  ASSERT_EQ(Control(control_, "latency 0.5"), "ok");
  ASSERT_EQ(Control(control_, "drop 1"), "ok");
  ASSERT_EQ(Control(control_, "clear-faults"), "ok");
  EXPECT_EQ(Transact(MakeRequest(sim::kTestCommand, 0, 0)).at(7), sim::kStatusOk);
}

// Who sent what, in trace order: "> cfg", "< cons", ...
std::vector<std::string> TraceSenders(const std::string& trace) {
  // Keeps each line up to the space after the interface name. Searching from index 2 skips the
  // space after the direction mark, so "> cfg 0102" yields "> cfg".
  std::vector<std::string> senders;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) senders.push_back(line.substr(0, line.find(' ', 2)));
  return senders;
}

TEST_F(sim_process, AfterRunsItsCommandAsTheCountedRequestArrives) {
  Start();
  Fd cons(Connect("cons"));
  auto test = [&] { return Transact(MakeRequest(sim::kTestCommand, 0, 0)); };
  ASSERT_EQ(Control(control_, "after 3 status ff 1"), "ok");
  // Request 1 of the three that the first after counts.
  EXPECT_EQ(test().at(7), sim::kStatusOk);
  // These count from now: the 4th and the 3rd request overall.
  ASSERT_EQ(Control(control_, "after 3 wrong 1"), "ok");
  ASSERT_EQ(Control(control_, "after 2 event bank"), "ok");
  EXPECT_EQ(test().at(7), sim::kStatusOk);
  // On request 3 the status ff fault is read back as rejected. The bank event fires on this same
  // request.
  EXPECT_EQ(test().at(7), sim::kStatusRejected);
  // On request 4 the wrong-command fault keeps status ok but names another command.
  auto late = test();
  EXPECT_EQ(late.at(7), sim::kStatusOk);
  EXPECT_NE(late.at(3), sim::kTestCommand);
  auto plain = test();
  EXPECT_EQ(plain.at(7), sim::kStatusOk);
  EXPECT_EQ(plain.at(3), sim::kTestCommand);
  // Every request is answered, whatever faults were set.
  EXPECT_EQ(Control(control_, "stats"), "ok received=5 replied=5");

  // Exactly one event reached cons.
  EXPECT_EQ(ReceiveReport(cons.fd).report, (std::vector<uint8_t>{0xFF, 0x02}));
  // The event goes out after the 3rd request came in and before its reply.
  const std::vector<std::string> expected = {"> cfg", "< cfg", "> cfg", "< cfg", "> cfg", "< cons",
                                             "< cfg", "> cfg", "< cfg", "> cfg", "< cfg"};
  EXPECT_EQ(TraceSenders(ReadFile(trace_)), expected);
}

TEST_F(sim_process, AfterUnplugLosesTheCountedRequest) {
  Start();
  // Counts from now, so the third request to arrive triggers the unplug.
  ASSERT_EQ(Control(control_, "after 3 unplug"), "ok");
  // The boot request counts.
  Fd boot(Connect("cfg"));
  ASSERT_TRUE(SendReport(boot.fd, Bytes(sim::MakeBootRequest())));
  // Request 1 is the boot request, which unplugs on its own.
  EXPECT_TRUE(ReceiveReport(boot.fd).hungUp);
  ASSERT_EQ(Control(control_, "plug"), "ok");
  ASSERT_TRUE(child_->WaitForLine("plugged "));
  // Request 2 is answered normally after plugging back in.
  EXPECT_EQ(Transact(MakeRequest(sim::kConfigBegin, 0, 0)).at(7), sim::kStatusOk);

  Fd cfg(Connect("cfg"));
  ASSERT_TRUE(SendReport(cfg.fd, Bytes(MakeRequest(sim::kConfigEnd, 0, 0))));
  // Request 3 triggers the unplug as it arrives and is lost. Config stays open, and stats show no
  // reply for it.
  EXPECT_TRUE(ReceiveReport(cfg.fd).hungUp);
  EXPECT_FALSE(Exists(folder_));
  EXPECT_EQ(Control(control_, "config"), "ok open");
  EXPECT_EQ(Control(control_, "stats"), "ok received=3 replied=1");
}

TEST_F(sim_process, OnlyADirectClearFaultsCancelsPendingAfters) {
  Start();
  auto status = [&] { return Transact(MakeRequest(sim::kTestCommand, 0, 0)).at(7); };
  // Forces status fe on the next five replies.
  ASSERT_EQ(Control(control_, "status fe 5"), "ok");
  ASSERT_EQ(Control(control_, "after 1 clear-faults"), "ok");
  ASSERT_EQ(Control(control_, "after 2 status ff 1"), "ok");
  // The clear-faults run by the first after wipes the fe status before request 1 is answered. It
  // leaves the after waiting for request 2 in place.
  EXPECT_EQ(status(), sim::kStatusOk);
  // Request 2 carries the status ff fault.
  EXPECT_EQ(status(), sim::kStatusRejected);

  ASSERT_EQ(Control(control_, "after 1 status ff 1"), "ok");
  ASSERT_EQ(Control(control_, "after 2 unplug"), "ok");
  // Run directly, clear-faults drops both pending afters, so neither the status fault nor the
  // unplug ever happens.
  ASSERT_EQ(Control(control_, "clear-faults"), "ok");
  EXPECT_EQ(status(), sim::kStatusOk);
  EXPECT_EQ(status(), sim::kStatusOk);
  EXPECT_TRUE(Exists(folder_));
}

TEST_F(sim_process, LoadReplacesTheStateOfTheRunningKeyboard) {
  // Builds the wanted state in a keyboard object inside the test, using its own firmware value and
  // a key map write, then saves it as text.
  sim::KeyboardOptions options;
  options.firmware = 0x0203;
  sim::SimKeyboard wanted(options);
  const std::vector<uint8_t> entries = {0x02, 0x02, 0x2C};
  auto write = MakeRequest(sim::kWriteKeyMap, 3, 30, entries);
  ASSERT_EQ(wanted.HandleConfigReport(write.data(), write.size()).reply.at(7), sim::kStatusOk);
  // The space in this name means the load succeeds only if the whole rest of the command is taken
  // as the path.
  const std::string source = temp_.path() + "/known state.txt";
  std::ofstream(source) << wanted.SaveText();
  const std::string junk = temp_.path() + "/junk.txt";
  // A file that is not a state file at all.
  std::ofstream(junk) << "hello\n";

  Start();
  const std::vector<uint8_t> before = {0x02, 0x02, 0x04};
  // Sets up state the load must overwrite: other key map entries, an open config and pending
  // status faults.
  ASSERT_EQ(Transact(MakeRequest(sim::kWriteKeyMap, 3, 30, before)).at(7), sim::kStatusOk);
  ASSERT_EQ(Transact(MakeRequest(sim::kConfigBegin, 0, 0)).at(7), sim::kStatusOk);
  ASSERT_EQ(Control(control_, "status fe 1"), "ok");
  ASSERT_EQ(Control(control_, "after 2 status ff 1"), "ok");
  ASSERT_EQ(Control(control_, "load " + source), "ok");

  // The load closes the open config.
  EXPECT_EQ(Control(control_, "config"), "ok closed");
  auto settings = Transact(MakeRequest(sim::kReadSettingsBlock, 44, 0));
  ASSERT_EQ(settings.size(), 64u);
  // Status ok here and at the key map read below shows the load cancelled both the pending status
  // fault and the pending after.
  EXPECT_EQ(settings[7], sim::kStatusOk);
  EXPECT_EQ(sim::GetU16Le(settings, 8 + 8), 0x0203);
  auto keys = Transact(MakeRequest(sim::kReadKeyMap, 3, 30));
  ASSERT_EQ(keys.size(), 64u);
  EXPECT_EQ(keys[7], sim::kStatusOk);
  EXPECT_EQ(std::vector<uint8_t>(keys.begin() + 8, keys.begin() + 11), entries);
  // Saved to the simulator's own file.
  EXPECT_EQ(Dump(), wanted.DumpJson() + "\n");

  // A missing file, a file that is not a state file and a directory each fail to load.
  for (const std::string& bad : {temp_.path() + "/missing", junk, temp_.path()}) {
    EXPECT_EQ(Control(control_, "load " + bad).rfind("error ", 0), 0u) << bad;
  }
  // Failed loads leave the saved file as it was.
  EXPECT_EQ(Dump(), wanted.DumpJson() + "\n");

  ASSERT_EQ(Control(control_, "unplug"), "ok");
  // Loading still works while unplugged, and it does not plug the keyboard back in.
  EXPECT_EQ(Control(control_, "load " + source), "ok");
  EXPECT_FALSE(Exists(folder_));
}

TEST_F(sim_process, SigtermUnplugsAndRemovesEverything) {
  Start();
  Fd cfg(Connect("cfg"));
  // SIGTERM ends the simulator with exit status 0.
  EXPECT_EQ(child_->Stop(SIGTERM), 0);
  EXPECT_FALSE(Exists(folder_));
  EXPECT_FALSE(Exists(control_));
  EXPECT_TRUE(ReceiveReport(cfg.fd).hungUp);
  // The state file stays behind for the next run.
  EXPECT_TRUE(Exists(state_));
}

TEST_F(sim_process, StateSurvivesAKilledRunAndOverridesAreSaved) {
  Start();
  std::vector<uint8_t> macro = {0xAA, 0x55, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11, 0x22};
  ASSERT_EQ(Transact(MakeRequest(sim::kWriteMacroArea, 10, 0, macro)).at(7), sim::kStatusOk);
  // A killed run leaves its folder and control socket behind.
  EXPECT_EQ(child_->Stop(SIGKILL), 128 + SIGKILL);
  ASSERT_TRUE(Exists(folder_));

  // Start still sees "plugged ", so the new run takes over the stale folder and applies the flags
  // on top of the saved state.
  Start({"--firmware", "0x0107", "--macro-units", "2"});
  auto read = Transact(MakeRequest(sim::kReadMacroArea, 10, 0));
  ASSERT_EQ(read.size(), 64u);
  // The macro bytes written before the kill come back, so they were saved before the kill.
  EXPECT_EQ(std::vector<uint8_t>(read.begin() + 8, read.begin() + 18), macro);
  auto settings = Transact(MakeRequest(sim::kReadSettingsBlock, 44, 0));
  ASSERT_EQ(settings.size(), 64u);
  // Firmware and macro units come from the flags, not from the saved state.
  EXPECT_EQ(sim::GetU16Le(settings, 8 + 8), 0x0107);
  EXPECT_EQ(settings[8 + 11], 2);
  // SIGINT ends with status 0, the same as SIGTERM.
  EXPECT_EQ(child_->Stop(SIGINT), 0);

  std::string dump = Dump();
  // 263 is 0x0107 in decimal. The macro area holds the ten written bytes followed by zeros.
  EXPECT_NE(dump.find("\"firmware\":263,"), std::string::npos);
  EXPECT_NE(dump.find("\"macro_units\":2,"), std::string::npos);
  EXPECT_NE(dump.find("\"macro_area\":\"aa5514000100000011220000"), std::string::npos);
}

TEST_F(sim_process, DamagedStateFileIsUsedAsFarAsItGoes) {
  {
    std::ofstream out(state_);
    // A valid header, then a key map line whose hex cannot be read, then an indicator line after
    // it.
    out << "quorvane-simkbd state 1\nkeymap0 zz\nindicator 0501\n";
  }
  Start();
  // The damage is reported as a warning on stderr, and start-up still goes on.
  EXPECT_NE(ReadFile(stderr_).find("warning"), std::string::npos);
  // Byte 20 of the key map (offset 18 plus 2) holds 0x40, so the map is not taken from the broken
  // line.
  EXPECT_EQ(Transact(MakeRequest(sim::kReadKeyMap, 3, 18)).at(8 + 2), 0x40);
  // The line after the bad one is still applied.
  EXPECT_NE(Control(control_, "dump").find("\"indicator\":\"0501\""), std::string::npos);
}

TEST_F(sim_process, ClientModeAndDumpErrors) {
  Start();
  // In client mode the "ok " prefix is stripped from the reply, and a reply with nothing after
  // "ok" prints nothing.
  auto stats = RunProgram({"--control", control_, "--send", "stats"});
  EXPECT_EQ(stats.status, 0);
  EXPECT_EQ(stats.out, "received=0 replied=0\n");
  auto plain = RunProgram({"--control", control_, "--send", "drop 0"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "");
  // An error reply, an absent control socket and a missing state file each end with status 1.
  EXPECT_EQ(RunProgram({"--control", control_, "--send", "bogus"}).status, 1);
  EXPECT_EQ(RunProgram({"--control", dir_ + "/.none", "--send", "stats"}).status, 1);
  EXPECT_EQ(RunProgram({"--state", temp_.path() + "/missing", "--dump"}).status, 1);

  // A second simulator may not take over a live keyboard.
  Child second({"--dir", dir_, "--state", temp_.path() + "/other", "--name", "kb"}, stderr_);
  // The second run exits with status 1, and the first one keeps its cfg entry.
  EXPECT_EQ(second.Stop(0), 1);
  EXPECT_TRUE(Exists(folder_ + "/cfg"));

  // A quit sent over the control socket ends the simulator with status 0 and removes the folder.
  auto quit = RunProgram({"--control", control_, "--send", "quit"});
  EXPECT_EQ(quit.status, 0);
  EXPECT_EQ(child_->Stop(0), 0);
  EXPECT_FALSE(Exists(folder_));
}

}  // namespace
