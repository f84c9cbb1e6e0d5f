// quorvanectl profile, keys, export and import end to end: the real tool,
// libCorvial.so and a simulator process, with the keyboard's state checked
// through the simulator's own dump.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_io.h"
#include "tests/cli/ctl_fixture.h"
#include "tests/profiles/profile_bytes.h"
#include "tests/support/sim_process.h"

namespace {

class TransferCliTest : public clitest::CtlFixture {};

TEST_F(TransferCliTest, ImportingAHandBuiltProfileFileProgramsTheKeyboard) {
  // EntryAt takes the profile index, 0 to 2, and a key code; the one macro record is appended
  // after the header and entries.
  std::vector<uint8_t> file = profiletest::HeaderOnlyFile(1, 0);
  profiletest::PutU16(file, profiletest::EntryAt(0, 0x1E), 2);  // A sends B
  profiletest::PutU32(file, profiletest::EntryAt(0, 0x1E) + 4, 0x030);
  profiletest::PutU16(file, profiletest::EntryAt(1, 0x1F), 1);  // S does nothing
  profiletest::PutU16(file, profiletest::EntryAt(2, 0x20), 4);  // D plays macro 1
  profiletest::PutU32(file, profiletest::EntryAt(2, 0x20) + 4, 1);
  // The record is written field by field at fixed offsets; its name is the 16-bit characters A and
  // B, which keys reports, and it must give the same area as the macro create makes for AB.
  std::vector<uint8_t> macro(16512, 0);
  profiletest::PutU16(macro, 0, 'A');
  profiletest::PutU16(macro, 2, 'B');
  macro[500] = 1;
  profiletest::PutU16(macro, 506, 1);
  profiletest::PutU16(macro, 508, 2);
  profiletest::PutU32(macro, 512, 120);
  profiletest::PutU16(macro, 516, 0x1E);
  profiletest::PutU16(macro, 524, 0x1E);
  profiletest::PutU16(macro, 526, 1);
  file.insert(file.end(), macro.begin(), macro.end());
  const std::string path = folder.path() + "/hand.fwc";
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string(file.begin(), file.end())));

  const auto run = Ctl({"import", path});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string dump = Dump();
  const auto maps = HexList(dump, "keymaps");
  ASSERT_EQ(maps.size(), 3u) << dump;
  // Each key's entry is six hex digits, three bytes, so index 19 * 6 picks a single key's entry.
  EXPECT_EQ(maps[0].substr(19 * 6, 6), "020205");
  EXPECT_EQ(maps[1].substr(27 * 6, 6), "000000");
  // The same entry the macro tests see for a key playing the macro in slot 0.
  EXPECT_EQ(maps[2].substr(35 * 6, 6), "050100");
  EXPECT_EQ(HexField(dump, "macro_area"), clitest::kAbMacroArea);

  // Profile 3 in the tool's numbering is the third key map, where D was set.
  const auto keys = Ctl({"keys", "--profile", "3"});
  EXPECT_EQ(keys.status, 0) << keys.err;
  EXPECT_NE(keys.out.find("D – reassigned (macro: AB)"), std::string::npos) << keys.out;
}

TEST_F(TransferCliTest, ExportOfAFreshKeyboardGivesAnEmptyProfileFile) {
  const std::string path = folder.path() + "/fresh.fwc";
  const auto run = Ctl({"export", path});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string file;
  ASSERT_EQ(platform::ReadWholeFile(path, &file), platform::ReadStatus::kOk);
  // A fresh keyboard's export has a fixed size and fixed bytes at its start; the string is given
  // an explicit length because it holds NUL bytes, where the plain constructor would stop.
  ASSERT_EQ(file.size(), 32832u);
  const std::string start("\x46\x44\x20\x00\x03\x00\x01\x00\x40\x80\x00\x00\x00\x08\x00\x00", 16);
  EXPECT_EQ(file.substr(0, 16), start);
  EXPECT_EQ(static_cast<uint8_t>(file[31]), 0x76);
  EXPECT_EQ(file.substr(32, 4), std::string("KH\x20\x00", 4));

  // And it goes back in unchanged.
  const std::string before = Dump();
  EXPECT_EQ(Ctl({"import", path}).status, 0);
  // Only the key maps are compared after the import, not the whole dump.
  EXPECT_EQ(HexList(Dump(), "keymaps"), HexList(before, "keymaps"));
}

TEST_F(TransferCliTest, AnInvalidFileIsRefusedAndTheKeyboardStaysAsItWas) {
  std::vector<uint8_t> file = profiletest::HeaderOnlyFile(0, 0);
  file[4] = 9;  // a wrong field, checksum left as it was
  const std::string path = folder.path() + "/bad.fwc";
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string(file.begin(), file.end())));
  const std::string before = Dump();
  // Refused with status 1: the file is named twice, then the settings are said to be unchanged,
  // which the dump confirms.
  const auto run = Ctl({"import", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "quorvanectl: The file " + path + " is not a valid profile file.\nquorvanectl: " + path +
          " does not start with a valid profile file header\n"
          "quorvanectl: The profile could not be imported. Your current settings have not been "
          "changed.\n");
  EXPECT_EQ(Dump(), before);
}

TEST_F(TransferCliTest, TheActiveProfileCanBeShownAndSwitched) {
  // Numbered as the window numbers them: profile 3 is the keyboard's slot 2.
  EXPECT_EQ(Ctl({"profile"}).out, "1\n");
  EXPECT_EQ(Ctl({"profile", "3"}).status, 0);
  EXPECT_EQ(Ctl({"profile"}).out, "3\n");
  // The dump counts profiles from 0, so profile 3 is stored as 2.
  EXPECT_NE(Dump().find("\"active_profile\":2"), std::string::npos);
  // Every profile the keyboard does not have is the same wrong argument.
  for (const char* wrong : {"0", "4", "-1", "two", "1.0"}) {
    const auto refused = Ctl({"profile", wrong});
    EXPECT_EQ(refused.status, 2) << wrong;
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
              std::string("quorvanectl: there is no profile '") + wrong +
                  "': profiles are numbered 1 to 3");
  }
  // The refused switches left profile 3 active.
  EXPECT_EQ(Ctl({"profile"}).out, "3\n");
}

}  // namespace
