// quorvanectl info, run as a user runs it, against a real simulator process.
#include <gtest/gtest.h>

#include "tests/support/sim_process.h"

namespace {

using testsupport::RunProgram;
using testsupport::SimProcess;

// Each test has its own temporary folder. CORVIAL_SIM_DIR points quorvanectl at the sim subfolder,
// so it sees only simulators started there.
class InfoCliTest : public ::testing::Test {
 protected:
  std::string SimFolder() const { return folder.path() + "/sim"; }
  testsupport::RunResult Info(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> arguments = {testsupport::ProgramPath("quorvanectl"), "info"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Only this variable is passed in the program's environment.
    return RunProgram(arguments, {"CORVIAL_SIM_DIR=" + SimFolder()});
  }

  testsupport::TempFolder folder;
};

// The factory effect list jumps from 18 to 20. effect_names runs parallel to effects, so "Custom"
// pairs with 20.
TEST_F(InfoCliTest, JsonDescribesTheFactoryKeyboard) {
  SimProcess sim(SimFolder(), "kbd", folder.path() + "/kbd.state");
  const auto run = Info({"--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"firmware\":264,\"active_profile\":1,\"macro_capacity\":4096,\"effects\":[1,2,3,4,"
            "5,6,7,8,9,10,11,12,13,14,15,16,17,18,20],\"effect_names\":[\"Wave\",\"Flow\","
            "\"Snake\",\"Spectrum Cycle\",\"Breathing\",\"Static\",\"Reactive\",\"Fireworks\","
            "\"Crosshair\",\"Starlight\",\"Rainbow\",\"Vertical Wave\",\"Ripple\","
            "\"Reactive Ripple\",\"Rain\",\"Double Ripple\",\"Preset Colour\",\"Halo\","
            "\"Custom\"]}\n");
}

// The simulator is started with firmware, macro capacity and effect list set. Text output shows
// the firmware in hex, 16 macro units become 2048 bytes (128 each), and only the three listed
// effects are shown.
TEST_F(InfoCliTest, TextFollowsWhatTheKeyboardReports) {
  SimProcess sim(SimFolder(), "kbd", folder.path() + "/kbd.state",
                 {"--firmware", "0x0107", "--macro-units", "16", "--effects", "1,5,20"});
  const auto run = Info();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Firmware version: 0x0107\n"
            "Active profile:   1\n"
            "Macro capacity:   2048 bytes\n"
            "Effects:\n"
            "    1  Wave\n"
            "    5  Breathing\n"
            "   20  Custom\n");
}

// No simulator is started in this test, so the folder holds no keyboard. The run must print
// nothing to stdout.
TEST_F(InfoCliTest, NoKeyboardIsAClearFailure) {
  const auto run = Info({"--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.err, "quorvanectl: no keyboard is attached\n");
}

// Three dropped replies in a row make the settings read fail with the message below.
TEST_F(InfoCliTest, AKeyboardThatDoesNotAnswerIsAClearFailure) {
  SimProcess sim(SimFolder(), "kbd", folder.path() + "/kbd.state");
  ASSERT_EQ(sim.Control("drop 3"), "");
  const auto run = Info();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorvanectl: cannot read the keyboard's settings: the keyboard did not answer\n");
}

// An unknown option is a usage error: status 2, with the option named.
TEST_F(InfoCliTest, UnknownOptionIsAUsageError) {
  const auto run = Info({"--yaml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unknown option '--yaml'"), std::string::npos);
}

}  // namespace
