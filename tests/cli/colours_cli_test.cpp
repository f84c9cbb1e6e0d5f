// quorvanectl colours against a real simulator process: which per-key
// colours reach the keyboard, what the user lighting file keeps, and what is
// refused before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/cli/ctl_fixture.h"

namespace {

using clitest::CtlFixture;

// The simulator's key colours start as all 0xFF.
const std::string kUntouched(378 * 2, 'f');

// This fixture reads per-key colours from the dump and reads and writes the user lighting files.
// Its slot arguments count from 0, while quorvanectl's --profile counts from 1.
class ColoursCliTest : public CtlFixture {
 protected:
  std::string ProfileFolder() const { return folder.path() + "/data/M710LTX_204-Q"; }
  std::string UserFile(int slot) const {
    return ProfileFolder() + "/UserDengColor_" + std::to_string(slot) + ".userd";
  }
  // The read status is ignored, so a test reads whatever text comes back.
  std::string UserFileText(int slot) const {
    std::string text;
    platform::ReadWholeFile(UserFile(slot), &text);
    return text;
  }
  // The profile folder may not exist yet in a fresh run, so it is made first.
  void WriteUserFile(int slot, const std::string& text) {
    ASSERT_TRUE(platform::EnsureFolder(ProfileFolder()));
    ASSERT_TRUE(platform::ReplaceFileAtomically(UserFile(slot), text));
  }
  // The three hex bytes of key `key` of profile `slot`.
  std::string KeyColour(int slot, int key) const {
    // Each key takes 6 hex characters. For example, key 110 starts at character 660 of its
    // profile's string.
    const auto colours = HexList(Dump(), "key_colours");
    // Any count other than three gives a text that will not equal a colour, so the test fails on
    // the comparison instead of indexing out of range.
    if (colours.size() != 3) return "no key colours";
    return colours[static_cast<std::size_t>(slot)].substr(static_cast<std::size_t>(key) * 6, 6);
  }
  std::vector<std::string> KeyColours() const { return HexList(Dump(), "key_colours"); }
  // The slot counts from 0 and the command from 1, hence slot + 1. Paint is refused on a profile
  // that does not run the custom effect.
  void SelectCustomEffect(int slot) {
    const auto run =
        Ctl({"lighting", "set", "--profile", std::to_string(slot + 1), "--effect", "Custom"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
};

TEST_F(ColoursCliTest, PaintedKeysReachTheKeyboardAndTheUserFile) {
  // Profile 3's file holds layout 4 with its own tool and brush colour, which the paint must keep.
  WriteUserFile(2, "[PRESENTMODE]\nmode=4\n[Mode4]\njcolor=1,2,3\ncolor=4,5,6\ntool=1\n");
  SelectCustomEffect(2);
  const auto run =
      Ctl({"colours", "paint", "--profile", "3", "Esc", "102030", "f1", "a0B0c0", "fn", "010203"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto colours = KeyColours();
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_EQ(colours[0], kUntouched);
  EXPECT_EQ(colours[1], kUntouched);
  const std::string& keys = colours[2];
  EXPECT_EQ(keys.substr(0, 6), "102030");
  EXPECT_EQ(keys.substr(1 * 6, 6), "a0b0c0");
  // Key indexes are those of the key map: Esc is 0, F1 is 1 and Fn is 110.
  EXPECT_EQ(keys.substr(110 * 6, 6), "010203");
  EXPECT_EQ(keys.substr(64 * 6, 6), "ff0000") << "the rest of layout 4, red by default";
  // Index 13 has no key, and it receives 000000 instead of the layout's red.
  EXPECT_EQ(keys.substr(13 * 6, 6), "000000") << "an index without a key";

  const std::string text = UserFileText(2);
  // The file stores decimal red, green and blue followed by ",0". So 102030 is kept as 16,32,48,
  // and 010203 as 1,2,3.
  EXPECT_NE(text.find("0=16,32,48,0"), std::string::npos) << text;
  EXPECT_NE(text.find("110=1,2,3,0"), std::string::npos) << text;
  EXPECT_NE(text.find("tool=1"), std::string::npos) << "the layout's tool stays";
  EXPECT_NE(text.find("color=4,5,6"), std::string::npos) << "and so does its brush colour";
}

TEST_F(ColoursCliTest, PaintGoesToTheActiveProfileByDefault) {
  ASSERT_EQ(Ctl({"profile", "2"}).status, 0);
  // The custom effect goes on profile 2, the active one, so the paint without --profile is
  // accepted there.
  SelectCustomEffect(1);
  const auto run = Ctl({"colours", "paint", "A", "00ff00"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Position 64 is A, and the unprefixed paint reaches profile 2's colours only.
  EXPECT_EQ(KeyColour(1, 64), "00ff00");
  EXPECT_EQ(KeyColours()[0], kUntouched);
}

// Only profile 2 runs the custom effect. The first case therefore fails on profile 1, while the
// rest fail on their own arguments. A case with one good and one bad key must write neither of
// them.
TEST_F(ColoursCliTest, PaintIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // the start of stderr
  };
  const std::vector<Case> cases = {
      {{"colours", "paint", "Esc", "102030"},
       1,
       "quorvanectl: profile 1 does not run the custom effect (20, Custom); select it with "
       "'quorvanectl lighting set --profile 1 --effect Custom'\n"},
      {{"colours", "paint", "--profile", "2", "Esc", "102030", "Nokey", "000000"},
       1,
       "quorvanectl: unknown key 'Nokey'"},
      {{"colours", "paint", "--profile", "2", "G1", "102030"}, 1, "quorvanectl: 'G1' cannot"},
      {{"colours", "paint", "--profile", "2", "Esc", "10203"}, 2, "quorvanectl: colour '10203'"},
      {{"colours", "paint", "--profile", "2", "Esc"}, 2, "quorvanectl: give each KEY"},
      {{"colours", "paint", "--profile", "4", "Esc", "102030"},
       2,
       "quorvanectl: there is no profile '4': profiles are numbered 1 to 3\n"},
      {{"colours", "paint", "--fast", "Esc", "102030"}, 2, "quorvanectl: unknown option"},
      {{"colours", "layout", "11"},
       2,
       "quorvanectl: there is no layout 11: layouts are numbered 1 to 10\n"},
      {{"colours", "layout", "0"}, 2, "quorvanectl: there is no layout 0"},
      {{"colours", "layout", "--profile", "2", "Meadow"},
       1,
       "quorvanectl: unknown colour layout 'Meadow'"},
      {{"colours", "layout", "1", "2"}, 2, "quorvanectl: unexpected argument '2'"},
      {{"colours", "layout", "--name"}, 2, "quorvanectl: --name needs a value"},
      {{"colours"}, 2, "quorvanectl: colours needs paint or layout"},
      {{"colours", "fill"}, 2, "quorvanectl: unknown subcommand 'fill'"},
  };
  SelectCustomEffect(1);
  for (const Case& test : cases) {
    // Each case is traced by its last argument, which tells the cases apart in the log.
    SCOPED_TRACE(test.arguments.back());
    const auto run = Ctl(test.arguments);
    EXPECT_EQ(run.status, test.status);
    // Only the start of stderr is compared, so later wording may change.
    EXPECT_EQ(run.err.substr(0, test.message.size()), test.message);
  }
  // After every refusal all three profiles keep the simulator's starting colours.
  const auto colours = KeyColours();
  ASSERT_EQ(colours.size(), 3u);
  for (const std::string& profile : colours) EXPECT_EQ(profile, kUntouched);
}

TEST_F(ColoursCliTest, ChoosingALayoutWritesItsColoursAndRenamingKeepsThem) {
  // Section Mode3 is the fourth layout in the command's 1-based numbering, and MODENAME gives it
  // the name Forest.
  WriteUserFile(0,
                "[MODENAME]\n3=Forest\n[Mode3]\n0=0,0,255,0\n1=0,128,0,1\n"
                "[Mode0]\n0=1,1,1,0\n");
  // Numbered 1..10 as the window's list shows them: the fourth is "Forest".
  auto run = Ctl({"colours", "layout", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Profile 1\n   1 0\n   2 0\n   3 0\n*  4 Forest\n   5 0\n   6 0\n   7 0\n"
            "   8 0\n   9 0\n  10 0\n");
  // Mode3 sets key 0 to 0,0,255, giving 0000ff, and key 1 to 0,128,0, giving 008000. Key 2 is not
  // in the section and gets the default red ff0000.
  EXPECT_EQ(KeyColour(0, 0), "0000ff");
  EXPECT_EQ(KeyColour(0, 1), "008000");
  EXPECT_EQ(KeyColour(0, 2), "ff0000");
  // The file records the choice counted from 0, so layout 4 is stored as mode=3.
  EXPECT_NE(UserFileText(0).find("mode=3"), std::string::npos);

  const std::string before = KeyColours()[0];
  // Without a number, --name renames the layout in use, which is 4. The JSON output escapes the
  // quotes in the new name.
  run = Ctl({"colours", "layout", "--name", "Deep \"forest\"", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"profile\":1,\"in_use\":4,\"layouts\":[\"0\",\"0\",\"0\",\"Deep \\\"forest\\\"\","
            "\"0\",\"0\",\"0\",\"0\",\"0\",\"0\"]}\n");
  EXPECT_EQ(KeyColours()[0], before) << "renaming alone writes no colours";

  // This chooses layout 1 and renames it in one run. Mode0's key 0 is 1,1,1, which shows as
  // 010101.
  run = Ctl({"colours", "layout", "1", "--name", "Grey"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("*  1 Grey\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("   4 Deep \"forest\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(KeyColour(0, 0), "010101");

  // A layout is also chosen by its name, in any case.
  run = Ctl({"colors", "layout", "deep \"FOREST\""});
  // The "colors" spelling is accepted, and the name matches regardless of case, quotes included.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("*  4 Deep \"forest\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(KeyColour(0, 0), "0000ff");
}

TEST_F(ColoursCliTest, LightingDefaultsReloadTheFactoryLayoutIntoTheKeyboard) {
  SelectCustomEffect(1);
  // The paint makes F1 differ from the factory value, so the reload can be seen.
  ASSERT_EQ(Ctl({"colours", "paint", "--profile", "2", "F1", "123456"}).status, 0);
  ASSERT_EQ(KeyColour(1, 1), "123456");
  const auto run = Ctl({"lighting", "defaults", "--profile", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Layout 0 of the factory file: F1 is 255,77,0.
  EXPECT_EQ(KeyColour(1, 1), "ff4d00");
  EXPECT_EQ(KeyColours()[0], kUntouched);
}

// A colour layout file that fails its check: every colours command refuses
// it with the reason and writes nothing; lighting defaults replaces it with
// the factory layouts, keeping what was in its place under another name.
TEST_F(ColoursCliTest, ABadLayoutFileIsRefusedAndOnlyTheDefaultsReplaceIt) {
  SelectCustomEffect(0);
  std::string factory;
  ASSERT_EQ(platform::ReadWholeFile(
                std::string(QUORVANE_PROGRAM_DIR) + "/Skins/UserDengColor_3.userd", &factory),
            platform::ReadStatus::kOk);
  const struct {
    const char* name;
    std::function<void()> make;
    std::string reason;  // after the path
  } cases[] = {
      {"empty", [&] { WriteUserFile(0, ""); }, " holds no colour layouts"},
      {"garbage",
       [&] {
         // The explicit length of 12 keeps the embedded zero bytes, which a plain C string would
         // cut short.
         WriteUserFile(0, std::string("\x7f"
                                      "ELF\x02\0\0 junk",
                                      12));
       },
       " is not a text file"},
      {"out of range", [&] { WriteUserFile(0, "[Mode0]\n0=300,0,0,1\n"); },
       ": the value of 0 in [Mode0] (line 2) is out of its range"},
      {"a FIFO", [&] { mkfifo(UserFile(0).c_str(), 0600); }, " is not a regular file"},
      {"a folder", [&] { std::filesystem::create_directory(UserFile(0)); },
       " is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file and any ".bad" left by the previous case are removed, so each case starts from
    // nothing.
    std::filesystem::remove_all(UserFile(0));
    std::filesystem::remove_all(UserFile(0) + ".bad");
    ASSERT_TRUE(platform::EnsureFolder(ProfileFolder()));
    c.make();
    const std::string before = KeyColours()[0];
    // Painting, choosing a layout and listing layouts all read the file, and each must be refused
    // with the same message.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"colours", "paint", "Esc", "102030"},
          {"colours", "layout", "2"},
          {"colours", "layout"}}) {
      const auto run = Ctl(arguments);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "quorvanectl: " + UserFile(0) + c.reason +
                             "; nothing was written. 'quorvanectl lighting defaults --profile 1' "
                             "replaces it with the factory colour layouts\n");
    }
    EXPECT_EQ(KeyColours()[0], before);

    // The defaults succeed even though the file is bad, and they replace it with the factory
    // layouts.
    const auto run = Ctl({"lighting", "defaults", "--profile", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(UserFileText(0), factory);
    EXPECT_EQ(KeyColour(0, 1), "ff4d00") << "layout 0 of the factory file";
    // Only the cases whose names begin with "a " have something other than a file in the way. That
    // object must be kept as ".bad". symlink_status checks that it exists without following or
    // opening it.
    if (std::string(c.name).rfind("a ", 0) == 0) {
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(UserFile(0) + ".bad")));
    }
    // The custom effect is selected again, so the next case's paint can fail only because of its
    // layout file.
    SelectCustomEffect(0);
  }
}

TEST_F(ColoursCliTest, EachFormHasItsHelp) {
  // The help is reached from the command itself, from each subcommand, and through -h as well as
  // --help.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"colours", "--help"},
                                                    {"colours", "paint", "--help"},
                                                    {"colours", "layout", "-h"}}) {
    const auto run = Ctl(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: quorvanectl colours", 0), 0u) << run.out;
  }
}

}  // namespace
