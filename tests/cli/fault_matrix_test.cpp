// Every command that writes, with every kind of fault at the packets of its
// sequence: it succeeds only when the keyboard holds the whole change, never
// writes after a failed read, and otherwise leaves the keyboard as it was or
// as the change makes it, or says that it may hold part of the change. Two
// programs importing at once leave the keyboard as exactly one of the files.
//
// Inside CI the packets are sampled; QUORVANE_FULL_MATRIX=1 tries every one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "tests/cli/shared_keyboard.h"
#include "tests/profiles/profile_bytes.h"

namespace {

using profiletest::EntryAt;
using profiletest::PutU16;
using profiletest::PutU32;

void WriteProfile(const std::string& path, const std::vector<model::MacroRecord>& macros,
                  const std::function<void(std::vector<uint8_t>&)>& keys) {
  // The header's macro count is taken from `macros`, so it always matches the number of records
  // appended below.
  std::vector<uint8_t> file = profiletest::HeaderOnlyFile(static_cast<uint16_t>(macros.size()), 0);
  // `keys` edits the header-only bytes before any macro record is appended, so the entries it sets
  // are in place when the records follow.
  keys(file);
  for (const model::MacroRecord& macro : macros)
    file.insert(file.end(), macro.bytes().begin(), macro.bytes().end());
  // ASSERT_TRUE here returns only from WriteProfile, so a failed write stops the test set-up only
  // through the fatal failure it records.
  ASSERT_TRUE(platform::ReplaceFileAtomically(
      path, std::string(reinterpret_cast<const char*>(file.data()), file.size())));
}

// Writes the entry's type as 16 bits at its start and its value as 32 bits four bytes on; bytes 2
// and 3 of the entry are left as they were.
void SetEntry(std::vector<uint8_t>& file, int area, int slot, uint16_t type, uint32_t value) {
  PutU16(file, EntryAt(area, slot), type);
  PutU32(file, EntryAt(area, slot) + 4, value);
}

class FaultMatrixTest : public ::testing::Test {
 protected:
  // base.fwc and other.fwc differ in each of areas 0, 1 and 2, so importing other.fwc over base
  // changes every area. The imported base, with profile 1's effect set to 20, is saved as
  // base.state, which every run of the matrix restores first.
  static void SetUpTestSuite() {
    keyboard = new clitest::SharedKeyboard;
    WriteProfile(keyboard->Path("base.fwc"),
                 {profiletest::Macro(1, u"Copy"), profiletest::Macro(2, u"Paste")},
                 [](std::vector<uint8_t>& f) {
                   SetEntry(f, 0, 0x1E, model::kActionMacro, 1);
                   SetEntry(f, 1, 0x1F, model::kActionKey, 0x030);
                   SetEntry(f, 2, 0x20, model::kActionMacro, 2);
                 });
    WriteProfile(keyboard->Path("other.fwc"), {profiletest::Macro(1, u"Other")},
                 [](std::vector<uint8_t>& f) {
                   SetEntry(f, 0, 0x1E, model::kActionDisabled, 0);
                   SetEntry(f, 1, 0x30, model::kActionMedia, 6);
                   SetEntry(f, 2, 0x21, model::kActionMacro, 1);
                 });
    // The script that the "macro create" operation reads.
    std::ofstream(keyboard->Path("z.txt")) << "press A\nwait 30\nrelease A\n";
    ASSERT_EQ(keyboard->Ctl({"import", keyboard->Path("base.fwc")}).status, 0);
    ASSERT_EQ(keyboard->Ctl({"lighting", "set", "--profile", "1", "--effect", "20"}).status, 0);
    keyboard->Save("base.state");
  }
  static void TearDownTestSuite() {
    delete keyboard;
    keyboard = nullptr;
  }

  // The packets to try a fault at, 1..count.
  static std::vector<long> Packets(long count) {
    std::set<long> chosen;
    const bool full = std::getenv("QUORVANE_FULL_MATRIX") != nullptr;
    for (long i = 1; i <= count; ++i)
      if (full || i <= 3 || i > count - 3 || i % 7 == 0) chosen.insert(i);
    return {chosen.begin(), chosen.end()};
  }

  // Created once in SetUpTestSuite and deleted in TearDownTestSuite; every test of the suite
  // shares it and restores a saved state before use.
  static clitest::SharedKeyboard* keyboard;
};

clitest::SharedKeyboard* FaultMatrixTest::keyboard = nullptr;

// Plain substring search for any of the three phrases; it is consulted only after a failed run
// that left the keyboard neither as before nor as after.
bool SaysPartial(const std::string& err) {
  for (const char* hint : {"part of", "made before it", "were painted"})
    if (err.find(hint) != std::string::npos) return true;
  return false;
}

// For each operation, a clean run first records the keyboard before and after and how many packets
// the operation sends. Each fault is then armed at each chosen packet of that count.
TEST_F(FaultMatrixTest, EveryWriteEndsWholeOrSaysSoWhateverFailsOnTheWay) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } operations[] = {
      {"import", {"import", keyboard->Path("other.fwc")}},
      {"assign", {"assign", "F5", "key:A"}},
      {"macro create", {"macro", "create", "Z", "--file", keyboard->Path("z.txt")}},
      {"macro delete", {"macro", "delete", "Paste", "--force"}},
      {"lighting set",
       {"lighting", "set", "--brightness", "2", "--speed", "1", "--colour", "00FF00"}},
      {"colours paint", {"colours", "paint", "A", "FF0000", "S", "00FF00"}},
      {"profile", {"profile", "2"}},
  };
  // Three in a row use up a transaction's tries; one is taken care of by them.
  const char* faults[] = {"status ff 3", "status fe 3", "drop 3",
                          "wrong 3",     "unplug",      "status ff 1"};
  for (const auto& operation : operations) {
    SCOPED_TRACE(operation.name);
    keyboard->Restore("base.state");
    const std::string before = keyboard->Dump();
    const long first = keyboard->Received();
    const auto clean = keyboard->Ctl(operation.arguments);
    ASSERT_EQ(clean.status, 0) << clean.err;
    // The number of packets one clean run sends, measured by the keyboard's received counter; the
    // fault runs sample packets 1 to this number.
    const long packets = keyboard->Received() - first;
    const std::string after = keyboard->Dump();
    // An operation that changed nothing would make the before/after checks below pass trivially.
    ASSERT_NE(after, before);

    for (const char* fault : faults) {
      for (long packet : Packets(packets)) {
        SCOPED_TRACE(std::string(fault) + " at packet " + std::to_string(packet));
        keyboard->Restore("base.state");
        // Arms the fault to fire after the given packet. An empty reply means the simulator
        // accepted the command.
        ASSERT_EQ(keyboard->sim().Control("after " + std::to_string(packet) + " " + fault), "");
        const auto run = keyboard->Ctl(operation.arguments);
        // Faults are cleared and the keyboard plugged back in so that Dump reads the keyboard even
        // after an "unplug" fault.
        ASSERT_EQ(keyboard->sim().Control("clear-faults"), "");
        ASSERT_EQ(keyboard->sim().Control("plug"), "");
        const std::string now = keyboard->Dump();
        if (run.status == 0) {
          EXPECT_EQ(now, after) << "success claimed for a change the keyboard does not hold";
          continue;
        }
        // A failure must be status 1; for example, the usage status 2 would fail here.
        EXPECT_EQ(run.status, 1) << run.err;
        // A run that reports a failed read must not have written anything.
        if (run.err.find("cannot read") != std::string::npos ||
            run.err.find("could not be read") != std::string::npos) {
          EXPECT_EQ(now, before) << "written after a failed read\n" << run.err;
          continue;
        }
        EXPECT_TRUE(now == before || now == after || SaysPartial(run.err))
            << "the keyboard holds part of the change and the run did not say so\n"
            << run.err;
      }
    }
  }
}

// The reference dumps come from real imports of each file alone, so they are exactly what either
// program would leave.
TEST_F(FaultMatrixTest, TwoProgramsImportingAtOnceLeaveExactlyOneOfTheFiles) {
  keyboard->Restore("base.state");
  ASSERT_EQ(keyboard->Ctl({"import", keyboard->Path("base.fwc")}).status, 0);
  const std::string base = keyboard->Dump();
  ASSERT_EQ(keyboard->Ctl({"import", keyboard->Path("other.fwc")}).status, 0);
  const std::string other = keyboard->Dump();
  // If the two files left the same keyboard, the final check could not tell them apart.
  ASSERT_NE(base, other);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testsupport::RunningProgram first(keyboard->Command({"import", keyboard->Path("base.fwc")}),
                                      keyboard->Environment());
    testsupport::RunningProgram second(keyboard->Command({"import", keyboard->Path("other.fwc")}),
                                       keyboard->Environment());
    // Both runs must succeed, so the program that loses the race has to wait for the other rather
    // than fail.
    const auto a = first.Wait();
    const auto b = second.Wait();
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    const std::string now = keyboard->Dump();
    EXPECT_TRUE(now == base || now == other) << now;
  }
}

}  // namespace
