// The automatic backup before quorvanectl import and lighting defaults, and
// quorvanectl undo, end to end against a simulator process: what a backup
// holds and what an undo writes back are checked on the keyboard's dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/cli/ctl_fixture.h"
#include "tests/profiles/profile_bytes.h"

namespace {

namespace fs = std::filesystem;

// This fixture adds helpers that look at the files of the profile folder: the backups kept there
// and the user lighting files, beside the keyboard dump the tests already read.
class BackupsCliTest : public clitest::CtlFixture {
 protected:
  std::string ProfileFolder() const { return folder.path() + "/data/M710LTX_204-Q"; }
  std::string Backups() const { return ProfileFolder() + "/Backups"; }
  // A missing Backups folder sets the error code instead of throwing, which gives an empty list.
  // The names are sorted, so backups named "Backup YYYY-MM-DD HH-MM-SS" come out oldest first.
  std::vector<std::string> BackupNames() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(Backups(), error), end; !error && it != end; ++it)
      names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A failed read is reported as a test failure, but the test goes on with whatever text came
  // back.
  std::string Read(const std::string& path) const {
    std::string text;
    EXPECT_EQ(platform::ReadWholeFile(path, &text), platform::ReadStatus::kOk) << path;
    return text;
  }
  // Each byte becomes two lowercase digits, high half first. For example, the byte 0xA5 becomes
  // "a5".
  static std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
    return hex;
  }
  // An empty profile file: every key at its default, no macros.
  std::string EmptyProfileFile() const {
    // The file is written into the test folder with ReplaceFileAtomically, and its path is
    // returned for import.
    const std::vector<uint8_t> file = profiletest::HeaderOnlyFile(0, 0);
    const std::string path = folder.path() + "/empty.fwc";
    EXPECT_TRUE(platform::ReplaceFileAtomically(path, std::string(file.begin(), file.end())));
    return path;
  }
  std::string UserFile(int slot) const {
    return ProfileFolder() + "/UserDengColor_" + std::to_string(slot) + ".userd";
  }
  // A configuration of its own on every part a backup holds: a key, a
  // macro, the lighting and a user lighting file.
  void ChangeEverything(const std::string& brightness, const std::string& mark) {
    // The key change goes to profile 1 and the brightness to profile 2. UserFile(1) must already
    // exist when it is read, because Read expects kOk. The appended mark then makes the file
    // differ from any other state.
    ASSERT_EQ(Ctl({"assign", "A", "key:B", "--profile", "1"}).status, 0);
    ASSERT_EQ(Ctl({"lighting", "set", "--profile", "2", "--brightness", brightness}).status, 0);
    const std::string text = Read(UserFile(1));
    ASSERT_TRUE(platform::ReplaceFileAtomically(UserFile(1), text + "; " + mark + "\n"));
  }
};

TEST_F(BackupsCliTest, ImportBacksUpWhatTheKeyboardHeldAndUndoWritesItBack) {
  ASSERT_EQ(Ctl({"export", folder.path() + "/x.fwc"}).status, 0);  // makes the profile folder
  ChangeEverything("2", "before the import");
  const std::string before = Dump();
  const std::string userFile = Read(UserFile(1));

  const auto imported = Ctl({"import", EmptyProfileFile()});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The import has to change the key maps, or the restore checked after the undo would prove
  // nothing.
  ASSERT_NE(KeyMaps(), HexList(before, "keymaps"));
  const std::vector<std::string> names = BackupNames();
  // This one import makes exactly one backup.
  ASSERT_EQ(names.size(), 1u);
  const std::string backup = Backups() + "/" + names[0];
  // The backup's Lighting.bin holds the raw lighting bytes, so its hex form must equal the dump's
  // lighting field from before the import.
  EXPECT_EQ(Hex(Read(backup + "/Lighting.bin")), HexField(before, "lighting"));
  EXPECT_EQ(Read(backup + "/UserDengColor_1.userd"), userFile);

  // Changed again after the import, then undone: all of it as before.
  ASSERT_EQ(Ctl({"lighting", "set", "--profile", "2", "--brightness", "5"}).status, 0);
  ASSERT_TRUE(platform::ReplaceFileAtomically(UserFile(1), userFile + "; later\n"));
  const auto undone = Ctl({"undo"});
  ASSERT_EQ(undone.status, 0) << undone.err;
  const std::string after = Dump();
  EXPECT_EQ(HexList(after, "keymaps"), HexList(before, "keymaps"));
  EXPECT_EQ(HexField(after, "macro_area"), HexField(before, "macro_area"));
  EXPECT_EQ(HexField(after, "lighting"), HexField(before, "lighting"));
  EXPECT_EQ(Read(UserFile(1)), userFile);

  // The undo was backed up too: undoing it returns to the imported state.
  ASSERT_EQ(BackupNames().size(), 2u);
  // The second undo restores the state that the first undo backed up, which includes the user file
  // with "; later".
  ASSERT_EQ(Ctl({"undo"}).status, 0);
  EXPECT_NE(KeyMaps(), HexList(before, "keymaps"));
  EXPECT_EQ(Read(UserFile(1)), userFile + "; later\n");
}

TEST_F(BackupsCliTest, LightingDefaultsBacksUpTheLightingFirst) {
  // Brightness 1 makes the lighting differ from its defaults, so that "defaults" has something to
  // change.
  ASSERT_EQ(Ctl({"lighting", "set", "--profile", "1", "--brightness", "1"}).status, 0);
  const std::string before = Lighting();
  ASSERT_EQ(Ctl({"lighting", "defaults", "--profile", "1"}).status, 0);
  ASSERT_NE(Lighting(), before);
  const std::vector<std::string> names = BackupNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(Hex(Read(Backups() + "/" + names[0] + "/Lighting.bin")), before);
  ASSERT_EQ(Ctl({"undo"}).status, 0);
  EXPECT_EQ(Lighting(), before);
}

// The assign made no backup, so undo finds nothing. It exits with 1, prints the exact message and
// leaves the dump unchanged.
TEST_F(BackupsCliTest, UndoWithoutABackupSaysSoAndWritesNothing) {
  ASSERT_EQ(Ctl({"assign", "A", "key:B", "--profile", "1"}).status, 0);
  const std::string before = Dump();
  const auto run = Ctl({"undo"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvanectl: There is no backup to undo: nothing was written.\n");
  EXPECT_EQ(Dump(), before);
}

TEST_F(BackupsCliTest, TheNewestTenAreKept) {
  // Twelve empty backups are made, with seconds 00 to 11. Adding the import's backup gives 13, and
  // keeping 10 removes the three oldest, so 03 comes first.
  for (int second = 0; second < 12; ++second) {
    char name[40];
    // Each name has 26 characters, which fits in the 40-byte buffer.
    std::snprintf(name, sizeof name, "Backup 2000-01-01 00-00-%02d", second);
    fs::create_directories(Backups() + "/" + name);
  }
  ASSERT_EQ(Ctl({"import", EmptyProfileFile()}).status, 0);
  const std::vector<std::string> names = BackupNames();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "Backup 2000-01-01 00-00-03");
  EXPECT_NE(names.back().find("Backup 20"), std::string::npos);
  // Characters 7 to 10 of a name are its year. The newest backup sorts last and is the import's
  // own, which does not carry the year 2000.
  EXPECT_NE(names.back().substr(7, 4), "2000");
}

TEST_F(BackupsCliTest, ABackupThatCannotBeWrittenStopsTheImport) {
  fs::create_directories(ProfileFolder());
  // A file where the backups' folder belongs.
  ASSERT_TRUE(platform::ReplaceFileAtomically(Backups(), "in the way"));
  ASSERT_EQ(Ctl({"assign", "A", "key:B", "--profile", "1"}).status, 0);
  const std::string before = Dump();
  const auto run = Ctl({"import", EmptyProfileFile()});
  // The import is stopped with status 1, and the dump shows that nothing reached the keyboard.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("could not be backed up, so nothing was written"), std::string::npos)
      << run.err;
  EXPECT_EQ(Dump(), before);
}

}  // namespace
