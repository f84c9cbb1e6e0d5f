// The file side: atomic saves that leave the old file alone when they fail,
// loading files, and the header check with its message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "profiles/profile_file.h"
#include "settings/language_table.h"
#include "tests/profiles/profile_bytes.h"
#include "tests/support/recording_window.h"
#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. If the path cannot be opened the stream is failed, begin
// equals end, and the result is an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream creates or truncates the file and is closed at the end of the statement.
// Open or write errors are not reported to the caller.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Lists only the direct children of the folder. Sorting makes the result independent of directory
// order, so it can be compared with a literal list. In byte order "Lang0409.ini" comes before
// "folder", which comes before "profile.fwc".
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a fresh temporary folder holding a language file whose PROFILE_FORMAT_ERROR text
// contains %s, %d and %n. The table built on that folder is installed globally for the test and
// uninstalled in the destructor. The folder member is declared before languages, so it exists when
// the constructor's initializer list calls folder.path().
class ProfileFileTest : public ::testing::Test {
 protected:
  // The callback's language id 0x0409 matches the Lang0409.ini file name written just below.
  ProfileFileTest() : languages(folder.path(), nullptr, [] { return uint16_t{0x0409}; }) {
    std::ofstream(folder.path() + "/Lang0409.ini")
        << "[TEXT]\nPROFILE_FORMAT_ERROR=Not a profile: %s (%d%n)\n";
    settings::InstallLanguageTable(&languages);
    profiletest::FillStore(store);
  }
  // Uninstalling here keeps later tests from reaching this fixture's table after it is destroyed.
  ~ProfileFileTest() override { settings::InstallLanguageTable(nullptr); }

  std::string Path(const std::string& name) const { return folder.path() + "/" + name; }

  testsupport::TempFolder folder;
  settings::LanguageTable languages;
  model::ConfigStore store;
  testsupport::RecordingWindow window;
};

TEST_F(ProfileFileTest, ASavedFileLoadsBackAndReadOnlyFilesLoadToo) {
  const std::string path = Path("profile.fwc");
  ASSERT_EQ(profiles::SaveProfileFile(store, true, path), profiles::kProfileOk);
  std::vector<uint8_t> expected;
  ASSERT_TRUE(profiles::SerializeProfile(store, &expected));
  // The saved file must match SerializeProfile's output byte for byte, with nothing added around
  // the image.
  EXPECT_EQ(ReadFile(path), expected);

  // Loading and checking only read the file, so a read-only one is accepted.
  // (Meaningful when not run as root, which reads any file.)
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  model::ConfigStore loaded;
  ASSERT_EQ(profiles::LoadProfileFile(loaded, path), profiles::kProfileOk);
  EXPECT_EQ(loaded.Macros(), store.Macros());
  // Checks that a text slot also survives the round trip, not only the macro list.
  EXPECT_EQ(loaded.Text(model::TextSlotOf(0, 4)).text, u"C:\\Tools\\calc.exe");
  EXPECT_EQ(profiles::ValidateProfileFile(path, window), profiles::kProfileOk);
  EXPECT_TRUE(window.shown().empty());
}

TEST_F(ProfileFileTest, AFailedSaveLeavesTheOldFileAndNoLeftovers) {
  const std::string path = Path("profile.fwc");
  ASSERT_EQ(profiles::CreateEmptyImage(store, path, 0, false), profiles::kProfileOk);
  // Kept so the failed saves below can be shown not to have touched this file at all.
  const std::vector<uint8_t> old = ReadFile(path);
  ASSERT_EQ(old.size(), model::kProfileImageSize);
  fs::create_directory(Path("folder"));
  WriteFile(Path("folder/inside"), {1, 2, 3});

  // A full disk, as a file-size limit below what the save writes.
  struct rlimit saved;
  // RLIMIT_FSIZE makes writes past 40000 bytes fail. By default the kernel also sends SIGXFSZ,
  // which ends the process, so the signal is ignored before the limit is set. The limit is
  // restored straight after the save and before any assertion, so neither gtest output nor later
  // tests run under it.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limited = saved;
  limited.rlim_cur = 40000;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const int limitedResult = profiles::SaveProfileFile(store, true, path);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(limitedResult, profiles::kProfileFailed);
  // The old image is still intact byte for byte, so the save did not truncate or overwrite the
  // target before it knew the write had succeeded.
  EXPECT_EQ(ReadFile(path), old);

  // The path is a folder, or its folder is gone.
  EXPECT_EQ(profiles::SaveProfileFile(store, true, Path("folder")), profiles::kProfileFailed);
  // Saving onto a directory path fails without disturbing what the directory holds.
  EXPECT_EQ(ReadFile(Path("folder/inside")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(profiles::SaveProfileFile(store, false, Path("gone/profile.fwc")),
            profiles::kProfileFailed);
  EXPECT_EQ(profiles::CreateEmptyImage(store, Path("gone/empty.fwc"), 0, false),
            profiles::kProfileFailed);
  // Only the entries the test made itself remain, so none of the failed saves left a temporary
  // file behind in the folder.
  EXPECT_EQ(FolderNames(folder.path()),
            (std::vector<std::string>{"Lang0409.ini", "folder", "profile.fwc"}));

  // A store without an image has nothing to save.
  model::ConfigStore empty;
  // A default-constructed store has no image, and saving it must fail before the existing file is
  // touched.
  EXPECT_EQ(profiles::SaveProfileFile(empty, true, path), profiles::kProfileFailed);
  EXPECT_EQ(ReadFile(path), old);
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadLeavesTheStoreAlone) {
  fs::create_directory(Path("folder"));
  // The bytes are copied because bytes() views the live image, which a faulty load could change.
  const std::vector<uint8_t> before(store.image()->bytes().begin(), store.image()->bytes().end());
  // Covers three cases: a missing file, a directory, and a file under a parent folder that does
  // not exist.
  for (const std::string& path : {Path("missing.fwc"), Path("folder"), Path("missing/x.fwc")}) {
    EXPECT_EQ(profiles::LoadProfileFile(store, path), profiles::kProfileFailed) << path;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), store.image()->bytes().begin())) << path;
    // The fixture store's two macros must still be there after each failed load.
    EXPECT_EQ(store.MacroCount(), 2) << path;
  }
}

TEST_F(ProfileFileTest, ValidationResultsAndTheFormatMessage) {
  fs::create_directory(Path("folder"));
  WriteFile(Path("valid.fwc"), profiletest::HeaderOnlyFile(0, 0));
  // A file of 32831 zero bytes, used to check that validation fails without showing a message.
  WriteFile(Path("short.fwc"), std::vector<uint8_t>(32831, 0));
  std::vector<uint8_t> damaged = profiletest::HeaderOnlyFile(0, 0);
  // Flips one bit inside the header of an otherwise valid file.
  damaged[31] ^= 1;
  WriteFile(Path("damaged.fwc"), damaged);
  // A file shorter than its header says, or with a key playing a macro the
  // file does not have, would reach the keyboard as something else.
  WriteFile(Path("truncated.fwc"), profiletest::HeaderOnlyFile(3, 100));
  std::vector<uint8_t> dangling = profiletest::HeaderOnlyFile(0, 0);
  profiletest::PutU16(dangling, profiletest::EntryAt(1, 0x1E), 4);
  profiletest::PutU32(dangling, profiletest::EntryAt(1, 0x1E) + 4, 3);
  WriteFile(Path("dangling.fwc"), dangling);

  const struct {
    std::string name;
    int result;
  } cases[] = {
      {"valid.fwc", profiles::kProfileOk},
      {"missing.fwc", profiles::kProfileFailed},
      {"short.fwc", profiles::kProfileFailed},
      {"folder", profiles::kProfileCannotOpen},
  };
  // These four cases must return their codes without any message. A directory gives
  // kProfileCannotOpen, while a missing or short file gives kProfileFailed.
  for (const auto& c : cases)
    EXPECT_EQ(profiles::ValidateProfileFile(Path(c.name), window), c.result) << c.name;
  EXPECT_TRUE(window.shown().empty());

  for (const char* name : {"damaged.fwc", "truncated.fwc", "dangling.fwc"}) {
    // The count is taken before each call so the check below demands exactly one new message per
    // damaged file.
    const std::size_t before = window.shown().size();
    EXPECT_EQ(profiles::ValidateProfileFile(Path(name), window), profiles::kProfileFailed) << name;
    const auto shown = window.shown();
    ASSERT_EQ(shown.size(), before + 1) << name;
    // The language text is a format for the path alone: %d and %n stay text.
    EXPECT_EQ(shown.back().text, "Not a profile: " + Path(name) + " (%d%n)");
    // Only an OK button is offered with the format message.
    EXPECT_EQ(shown.back().buttons, platform::MessageButtons::kOk);
  }
}

}  // namespace
