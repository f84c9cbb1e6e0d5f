// quorvanectl lighting against a real simulator process: what it shows and
// exactly which bytes of the keyboard's lighting area each change leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/cli/ctl_fixture.h"

namespace {

using clitest::CtlFixture;

// The factory record as hex: effect 1, brightness 5, speed 3, 0x00,
// multicolour on, white, zeros.
const std::string kFactoryRecord = "01050300ffffffff" + std::string(68, '0');

// `lighting` is hex, two characters per byte, and each record is 84 characters (42 bytes). So slot
// 2 starts at character 168, and three records make the 252 characters checked below.
std::string Record(const std::string& lighting, int slot) {
  return lighting.substr(static_cast<std::size_t>(slot) * 84, 84);
}

using LightingCliTest = CtlFixture;

// The factory record's speed byte 3 is shown as speed 2, because the shown speed is 5 minus the
// byte. A report rate of 0 is shown as 1000 Hz.
TEST_F(LightingCliTest, ShowsTheFactoryLighting) {
  auto run = Ctl({"lighting", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"effect\":1,\"effect_name\":\"Wave\",\"brightness\":5,\"speed\":2,"
            "\"direction\":\"second\",\"colour\":\"FFFFFF\",\"multicolour\":true,"
            "\"colour_choice\":\"red\",\"report_rate\":0,\"polling_rate\":1000}\n");
  run = Ctl({"lighting", "--profile", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Profile 2\nEffect: 1 Wave\nBrightness: 5\nSpeed: 2\nDirection: second\n"
            "Colour: FFFFFF\nMulticolour: on\nColour choice: red\nPolling rate: 1000 Hz\n");
}

TEST_F(LightingCliTest, SetWritesEveryChangeIntoTheEditedRecordOnly) {
  const auto run =
      Ctl({"lighting",       "set",    "--profile",     "3",  "--effect",        "Reactive",
           "--brightness",   "2",      "--speed",       "4",  "--direction",     "first",
           "--colour",       "10a0Fe", "--multicolour", "on", "--colour-choice", "blue",
           "--polling-rate", "125"});
  // Slot 2 holds profile 3's record. Slots 0 and 1, profiles 1 and 2, must still equal the factory
  // record.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string lighting = Lighting();
  ASSERT_EQ(lighting.size(), 252u);
  EXPECT_EQ(Record(lighting, 0), kFactoryRecord);
  EXPECT_EQ(Record(lighting, 1), kFactoryRecord);
  // Effect 7, brightness 2, speed 5 - 4, first direction, multicolour on
  // again after the colour, the colour R G B, report rate 3 at 15, colour
  // choice 3 at 17.
  EXPECT_EQ(Record(lighting, 2),
            "07020"
            "1ff0110a0fe" +
                std::string(14, '0') + "03" + "00" + "03" + std::string(48, '0'));

  // The colour given as "10a0Fe" is read back in upper case.
  const auto shown = Ctl({"lighting", "--profile", "3", "--json"});
  EXPECT_EQ(shown.out,
            "{\"effect\":7,\"effect_name\":\"Reactive\",\"brightness\":2,\"speed\":4,"
            "\"direction\":\"first\",\"colour\":\"10A0FE\",\"multicolour\":true,"
            "\"colour_choice\":\"blue\",\"report_rate\":3,\"polling_rate\":125}\n");
}

// What the window shows is what the command takes: effects by their English
// caption, the caption of the language in use or the number; polling rates
// in Hz; and the earlier spellings still.
TEST_F(LightingCliTest, EffectsAndPollingRatesAreTakenByEveryNameTheyHave) {
  // Record byte 15 is at hex offset 30. The rates map 1000→00, 500→01, 250→02 and 125→03. An
  // effect given as a number is decimal, so "20" writes 0x14.
  const struct {
    const char* language;
    std::vector<std::string> arguments;
    const char* effectAndRate;  // record bytes 0 and 15, as hex
  } cases[] = {
      {"en_US.UTF-8", {"--effect", "static", "--polling-rate", "500"}, "0601"},
      {"en_US.UTF-8", {"--effect", "Preset Colour", "--polling-rate", "250Hz"}, "1102"},
      {"de_DE.UTF-8", {"--effect", "reaktiv", "--polling-rate", "125 hz"}, "0703"},
      {"de_DE.UTF-8", {"--effect", "Reactive", "--polling-rate", "1000 Hz"}, "0700"},
      {"fr_FR.UTF-8", {"--effect", "RÉACTIF", "--report-rate", "2"}, "0702"},
      {"zh_CN.UTF-8", {"--effect", "按键触发", "--report-rate", "1"}, "0701"},
      {"zh_TW.UTF-8", {"--effect", "20", "--polling-rate", "1000"}, "1400"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"lighting", "set"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // The trace names the language and the effect argument.
    SCOPED_TRACE(c.language + (" " + c.arguments[1]));
    const auto run = CtlIn(c.language, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string record = Record(Lighting(), 0);
    EXPECT_EQ(record.substr(0, 2) + record.substr(30, 2), c.effectAndRate);
  }
  // The names in use are listed under the usage, English first.
  const auto help = CtlIn("de_DE.UTF-8", {"lighting", "set", "--help"});
  EXPECT_NE(help.out.find("    7  Reactive, Reaktiv\n"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("   17  Preset Colour, Farbvorgabe\n"), std::string::npos);
}

TEST_F(LightingCliTest, ChangesGoToTheActiveProfileByDefault) {
  // Profile 2 is made active, so the set below, which has no --profile, must land in slot 1.
  ASSERT_EQ(Ctl({"profile", "2"}).status, 0);
  // Speed slider 0 is the keyboard's 5; effect 6 writes no multicolour flag.
  const auto run = Ctl({"lighting", "set", "--speed", "0", "--colour", "000000", "--effect", "6"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string lighting = Lighting();
  EXPECT_EQ(Record(lighting, 0), kFactoryRecord);
  // Brightness stays 5. The speed byte is 5 − 0 = 5, and the bytes after it are zero, including
  // the new colour 000000.
  EXPECT_EQ(Record(lighting, 1), "06050500000000" + std::string(70, '0'));
}

// Effect 19 is known by name ("Effect 19"), but the factory keyboard's list skips it. The run
// fails with status 1 and record 0 stays factory.
TEST_F(LightingCliTest, AnEffectTheKeyboardDoesNotListIsRefusedWithoutWriting) {
  const auto run = Ctl({"lighting", "set", "--effect", "19", "--brightness", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorvanectl: effect 19 (Effect 19) is not in the keyboard's effect list (see "
            "'quorvanectl info')\n");
  EXPECT_EQ(Record(Lighting(), 0), kFactoryRecord);
}

// Profile 2 is first changed and given a user layout file. "defaults" must restore its record to
// factory and replace the file with the program's Skins copy.
TEST_F(LightingCliTest, DefaultsRewriteTheRecordAndTheUserLayouts) {
  ASSERT_EQ(Ctl({"lighting", "set", "--profile", "2", "--effect", "12", "--brightness", "0",
                 "--colour", "123456", "--polling-rate", "250", "--colour-choice", "green"})
                .status,
            0);
  const std::string userFile = folder.path() + "/data/M710LTX_204-Q/UserDengColor_1.userd";
  ASSERT_TRUE(platform::EnsureFolder(folder.path() + "/data/M710LTX_204-Q"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(userFile, "[PRESENTMODE]\nmode=9\n"));

  const auto run = Ctl({"lighting", "defaults", "--profile", "2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Record(Lighting(), 1), kFactoryRecord);
  std::string restored, factory;
  platform::ReadWholeFile(userFile, &restored);
  platform::ReadWholeFile(std::string(QUORVANE_PROGRAM_DIR) + "/Skins/UserDengColor_3.userd",
                          &factory);
  // Checks that the factory copy is non-empty, so that two empty reads cannot pass the comparison
  // below.
  EXPECT_FALSE(factory.empty());
  EXPECT_EQ(restored, factory);
}

TEST_F(LightingCliTest, BadArgumentsAreUsageErrors) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;  // the first line of stderr
  } cases[] = {
      {{"lighting", "set", "--brightness", "6"}, "--brightness must be 0 to 5"},
      {{"lighting", "set", "--speed", "x"}, "--speed must be 0 to 5"},
      {{"lighting", "set", "--direction", "left"}, "--direction must be first or second"},
      {{"lighting", "set", "--colour", "12345"}, "--colour must be six hex digits RRGGBB"},
      {{"lighting", "set", "--color", "12345g"}, "--color must be six hex digits RRGGBB"},
      {{"lighting", "set", "--multicolour", "yes"}, "--multicolour must be on or off"},
      {{"lighting", "set", "--colour-choice", "purple"},
       "--colour-choice must be red, yellow, green or blue"},
      {{"lighting", "set", "--polling-rate", "2"},
       "--polling-rate must be 1000, 500, 250 or 125 (Hz)"},
      {{"lighting", "set", "--polling-rate", "2000"},
       "--polling-rate must be 1000, 500, 250 or 125 (Hz)"},
      {{"lighting", "set", "--report-rate", "4"}, "--report-rate must be 0 to 3"},
      {{"lighting", "set", "--effect", "Wavy"}, "unknown effect 'Wavy'; did you mean Wave?"},
      {{"lighting", "set", "--effect", "0"},
       "unknown effect '0'; 'quorvanectl lighting --help' lists them"},
      {{"lighting", "--profile", "4"}, "there is no profile '4': profiles are numbered 1 to 3"},
      {{"lighting", "--profile", "0"}, "there is no profile '0': profiles are numbered 1 to 3"},
      {{"lighting", "--brightness", "1"}, "unknown option '--brightness'"},
      {{"lighting", "defaults", "--json"}, "unknown option '--json'"},
      {{"lighting", "set", "--effect"}, "--effect needs a value"},
  };
  // Each case must be a usage error: status 2, its message on the first stderr line, and the usage
  // text. The record must be unchanged once all cases have run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto run = Ctl(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), std::string("quorvanectl: ") + c.error);
    EXPECT_NE(run.err.find("usage: quorvanectl lighting"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Record(Lighting(), 0), kFactoryRecord);
}

TEST_F(LightingCliTest, EachFormHasItsHelp) {
  for (const char* form : {"show", "set", "defaults"}) {
    SCOPED_TRACE(form);
    const auto run = Ctl({"lighting", form, "--help"});
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 checks that the output starts with the usage line.
    EXPECT_EQ(run.out.rfind("usage: quorvanectl lighting", 0), 0u) << run.out;
  }
}

TEST_F(LightingCliTest, AKeyboardThatStopsAnsweringIsAFailure) {
  // The simulator unplugs after 8 packets, partway through the set. Only a status 1 and a
  // quorvanectl message are checked.
  ASSERT_EQ(sim.Control("unplug-after 8"), "");
  const auto run = Ctl({"lighting", "set", "--brightness", "1", "--speed", "5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("quorvanectl: "), std::string::npos);
}

}  // namespace
