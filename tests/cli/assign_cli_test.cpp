// quorvanectl assign end to end against a real simulator process, checked in
// the keyboard's own key maps.
#include <gtest/gtest.h>

#include "model/button_table.h"
#include "model/key_table.h"
#include "tests/cli/ctl_fixture.h"

namespace {

using clitest::kPositionA;

// AssignCliTest adds only PositionOf to CtlFixture. Each test runs quorvanectl through Ctl and
// reads the keyboard's key maps back with KeyMaps and EntryOf, so every expectation is checked on
// what the simulator holds, not on what the command printed.
class AssignCliTest : public clitest::CtlFixture {
 protected:
  // The key-map position whose entry is `entry` in `map`; -1 when none is.
  static int PositionOf(const std::string& map, const std::string& entry) {
    // The scan covers positions 0 to 125 in order and returns at the first match, so an entry held
    // by two positions yields the lower one.
    for (int k = 0; k < 126; ++k)
      if (EntryOf(map, k) == entry) return k;
    return -1;
  }
};

// The cases run in order on position A of profile 1 without any reset, so each one overwrites the
// entry left by the one before. The last case, "default", puts back the factory entry, which is
// why the final check can compare all three maps to the factory copy.
TEST_F(AssignCliTest, EachKindOfActionReachesTheKeyMapAndNothingElseChanges) {
  const std::vector<std::string> factory = KeyMaps();
  ASSERT_EQ(factory.size(), 3u);
  // Both "key:A" and "default" expect this same entry and print only "A". A key given its own
  // function is not reported as reassigned.
  ASSERT_EQ(EntryOf(factory[0], kPositionA), "020204");
  const struct {
    std::string action;
    std::string entry;
    std::string printed;
  } cases[] = {
      {"key:B", "020205", "A – reassigned (key: B)"},
      {"key:LeftShift", "020102", "A – reassigned (key: Left Shift)"},
      {"KEY:rightwin", "020180", "A – reassigned (key: Right Win)"},
      {"key:MouseLeft", "010101", "A – reassigned (key: Left Mouse Button)"},
      {"key:WheelDown", "0105ff", "A – reassigned (key: Wheel Down)"},
      {"key:Num Enter", "020258", "A – reassigned (key: Num Enter)"},
      {"media:VolumeUp", "03e900", "A – reassigned (multimedia: Volume +)"},
      {"media:calculator", "039201", "A – reassigned (multimedia: Calculator)"},
      {"media:Volume -", "03ea00", "A – reassigned (multimedia: Volume -)"},
      {"function:1", "050500", "A – reassigned (function: Lock Win key)"},
      {"function:11", "05050a", "A – reassigned (function: Lighting on/off)"},
      {"disabled", "000000", "A – reassigned"},
      {"key:A", "020204", "A"},  // itself: its own function
      {"media:Mute", "03e200", "A – reassigned (multimedia: Mute)"},
      {"default", "020204", "A"},
  };
  for (const auto& c : cases) {
    // Without --profile the command writes the active profile, which is profile 1 here, so only
    // maps[0] may change.
    const auto run = Ctl({"assign", "A", c.action});
    ASSERT_EQ(run.status, 0) << c.action << ": " << run.err;
    EXPECT_EQ(run.out, c.printed + "\n") << c.action;
    const std::vector<std::string> maps = KeyMaps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(EntryOf(maps[0], kPositionA), c.entry) << c.action;
    // Each entry takes 6 characters of the map string, so position A starts at kPositionA * 6.
    // Putting the factory entry back there and comparing with the factory map proves that no other
    // position of profile 1 changed.
    std::string others = maps[0];
    others.replace(kPositionA * 6, 6, EntryOf(factory[0], kPositionA));
    EXPECT_EQ(others, factory[0]) << c.action;
    // Profiles 2 and 3 must stay byte for byte as they were.
    EXPECT_EQ(maps[1], factory[1]) << c.action;
    EXPECT_EQ(maps[2], factory[2]) << c.action;
  }
  // This holds only because the last case restored position A.
  EXPECT_EQ(KeyMaps(), factory);
}

// Every case disables one key in profile 2, and the disables pile up across cases. "Menu" and
// "App" expect the same factory entry, so they are two names for one position.
TEST_F(AssignCliTest, KeysAreFoundByCaptionEarlierNameOrAliasInAnyCase) {
  const std::vector<std::string> factory = KeyMaps();
  const struct {
    std::string key;
    std::string factoryEntry;
  } cases[] = {
      {"a", "020204"},         {"LEFTCTRL", "020101"},  {"Left Shift", "020102"},
      {"escape", "020229"},    {"NumEnter", "020258"},  {"Menu", "020265"},
      {"g1", "06a201"},        {"G14", "06a20e"},       {"Print Screen", "020246"},
      {"up arrow", "020252"},  {"App", "020265"},       {"Num 7", "02025f"},
      {"caps lock", "020239"}, {"Right Win", "020180"}, {"Num .", "020263"},
  };
  for (const auto& c : cases) {
    // The position is found from the factory map of the profile being written, so the test never
    // hard-codes a position for any key name.
    const int position = PositionOf(factory[1], c.factoryEntry);
    ASSERT_GE(position, 0) << c.key;
    const auto run = Ctl({"assign", c.key, "disabled", "--profile", "2"});
    ASSERT_EQ(run.status, 0) << c.key << ": " << run.err;
    EXPECT_EQ(EntryOf(KeyMaps()[1], position), "000000") << c.key;
  }
}

// Profile 3 is written while profile 1 stays active. Writing it must neither switch the active
// profile nor touch map 0.
TEST_F(AssignCliTest, AProfileOtherThanTheActiveOneIsWrittenToo) {
  const std::vector<std::string> factory = KeyMaps();
  const int g2 = PositionOf(factory[2], "06a202");
  ASSERT_GE(g2, 0);
  const auto run = Ctl({"assign", "G2", "key:Esc", "--profile", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "G2 – reassigned (key: Esc)\n");
  const std::vector<std::string> maps = KeyMaps();
  EXPECT_EQ(EntryOf(maps[2], g2), "020229");
  EXPECT_EQ(maps[0], factory[0]);
  // The profile command with no number prints the active profile, which is still 1 after the write
  // to profile 3.
  EXPECT_EQ(Ctl({"profile"}).out, "1\n");

  // And the active profile follows the keyboard's choice.
  ASSERT_EQ(Ctl({"profile", "2"}).status, 0);
  // After the switch, an assign without --profile goes to the map at index 1, and index 0 keeps
  // its factory entry at A.
  ASSERT_EQ(Ctl({"assign", "A", "key:B"}).status, 0);
  EXPECT_EQ(EntryOf(KeyMaps()[1], kPositionA), "020205");
  EXPECT_EQ(EntryOf(KeyMaps()[0], kPositionA), "020204");
}

// Names that parse but match nothing exit with 1, and malformed usage exits with 2. Every case
// must leave stdout empty, and the whole dump is compared once after all of them.
TEST_F(AssignCliTest, BadNamesAndBadArgumentsFailClearlyAndChangeNothing) {
  const std::string before = Dump();
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string error;  // a part of stderr
  } cases[] = {
      {{"assign", "Foo", "key:B"}, 1, "unknown key 'Foo'; 'quorvanectl assign --list' shows"},
      {{"assign", "A", "key:lefshift"}, 1, "unknown key 'lefshift'; did you mean Left Shift"},
      {{"assign", "A", "media:volume"}, 1, "did you mean Volume -, Volume +"},
      {{"assign", "A", "key:Volume +"}, 1, "unknown key 'Volume +'"},
      {{"assign", "A", "key:VolumeUp"}, 1, "unknown key 'VolumeUp'"},
      {{"assign", "A", "key:Power"}, 1, "unknown key 'Power'"},
      {{"assign", "MouseLeft", "disabled"}, 1, "unknown key 'MouseLeft'"},
      {{"assign", "G19", "disabled"}, 1, "unknown key 'G19'"},
      {{"assign", "G18", "disabled"}, 1, "this keyboard has no key G18"},
      {{"assign", "A", "function:0"}, 1, "unknown keyboard function '0'"},
      {{"assign", "A", "function:12"}, 1, "unknown keyboard function '12'"},
      {{"assign", "A", "macro:none"}, 1, "no macro is named or numbered 'none'"},
      {{"assign", "A", "bogus"}, 2, "'bogus' is not an action"},
      {{"assign", "A", "key:"}, 2, "'key:' is not an action"},
      {{"assign", "A", "disabled:1"}, 2, "not an action"},
      {{"assign", "A"}, 2, "assign takes a key and an action"},
      {{"assign", "A", "key:B", "--profile", "4"}, 2, "profiles are numbered 1 to 3"},
      {{"assign", "A", "key:B", "--profile", "0"}, 2, "there is no profile '0'"},
      {{"assign", "A", "key:B", "--profile"}, 2, "--profile needs a number"},
      {{"assign", "A", "key:B", "--fast"}, 2, "unknown option '--fast'"},
  };
  for (const auto& c : cases) {
    const auto run = Ctl(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.error;
    // Only a part of stderr is required, found anywhere in it, so the rest of the message may
    // change freely.
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_EQ(Dump(), before);
}

TEST_F(AssignCliTest, HelpAndTheListOfNamesNeedNoChanges) {
  const auto help = Ctl({"assign", "--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with a start of 0 can only match at the beginning, so this is a prefix test.
  EXPECT_EQ(help.out.rfind("usage: quorvanectl assign KEY ACTION", 0), 0u) << help.out;
  const auto list = Ctl({"assign", "--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  // Each expected line includes its column padding, so the NAME and ALSO columns must line up
  // exactly.
  for (const char* line :
       {"NAME                 ALSO\n", "  Num Enter            NumEnter\n",
        "  Volume +             VolumeUp\n", "  11                   Lighting on/off\n",
        "  Wheel Up             WheelUp\n", "  Menu                 App\n",
        "  Left Shift           LeftShift, Shift\n"})
    EXPECT_NE(list.out.find(line), std::string::npos) << line;
}

}  // namespace
