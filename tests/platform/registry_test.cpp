// The per-user registry file: typed values, and no value lost to a bad file.
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/file_io.h"
#include "tests/platform/settled_file.h"
#include "tests/support/process_io.h"
#include "tests/support/sim_process.h"

namespace {

// The settings key path used by most tests; WriteFile writes this same key under
// HKEY_CURRENT_USER.
constexpr const char* kKey = "Software\\M710LTX_204-Q";

class RegistryTest : public ::testing::Test {
 protected:
  // No folder on this path exists at first, so a write that succeeds shows that writes create
  // them.
  std::string path() const { return folder.path() + "/config/quorvane/registry.reg"; }
  // The file with the settings key holding `values`.
  void WriteFile(const std::string& at, const std::string& values) const {
    platform::EnsureFolder(platform::FolderOf(at));
    std::ofstream(at, std::ios::binary) << "Windows Registry Editor Version 5.00\n\n"
                                           "[HKEY_CURRENT_USER\\Software\\M710LTX_204-Q]\n"
                                        << values;
  }
  testsupport::TempFolder folder;
};

TEST_F(RegistryTest, ValuesKeepTheirTypes) {
  platform::Registry registry(path());
  ASSERT_TRUE(registry.WriteDword(kKey, "dwLanguageId", 0x040C));
  ASSERT_TRUE(registry.WriteString("Software\\Quorvane_Tavinor\\Quorvane\\PROFILES", "PROFILE01",
                                   "/home/u/My \"best\" \\ profile.fwc"));
  // Value names and key paths match without case, and a value keeps its type: ReadString gives
  // nullopt for a DWORD instead of converting it.
  EXPECT_EQ(registry.ReadDword(kKey, "DWLANGUAGEID"), 0x040Cu);
  EXPECT_EQ(registry.TypeOf(kKey, "dwLanguageId"), platform::RegistryType::kDword);
  EXPECT_EQ(registry.ReadString(kKey, "dwLanguageId"), std::nullopt);
  EXPECT_EQ(registry.ReadString("software\\quorvane_tavinor\\quorvane\\profiles", "PROFILE01"),
            "/home/u/My \"best\" \\ profile.fwc");
  EXPECT_EQ(registry.TypeOf(kKey, "missing"), platform::RegistryType::kMissing);

  ASSERT_TRUE(registry.WriteDword(kKey, "dwLanguageId", 7));
  // Deleting a value that does not exist succeeds and leaves the file as it was.
  ASSERT_TRUE(registry.DeleteValue(kKey, "nothing"));
  std::string content;
  platform::ReadWholeFile(path(), &content);
  // Rewriting a value replaces its line. Keys appear in the order they were created, with a blank
  // line between them. DWORDs are written as eight hex digits, and quotes and backslashes in
  // strings are escaped with a backslash.
  EXPECT_EQ(content,
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\M710LTX_204-Q]\n"
            "\"dwLanguageId\"=dword:00000007\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quorvane_Tavinor\\Quorvane\\PROFILES]\n"
            "\"PROFILE01\"=\"/home/u/My \\\"best\\\" \\\\ profile.fwc\"\n");
}

TEST_F(RegistryTest, LinesItDoesNotUnderstandAreKeptAndDoNotHideOtherValues) {
  platform::EnsureFolder(platform::FolderOf(path()));
  // Only the last line is a valid typed value; the others come before Flip to show that a bad line
  // does not end the parse of its key.
  std::ofstream(path()) << "Windows Registry Editor Version 5.00\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\Software\\M710LTX_204-Q]\n"
                           "garbage without quotes\n"
                           "\"binary\"=hex:01,02\n"
                           "\"broken\"=dword:xyz\n"
                           "\"unterminated=\"\n"
                           "\"Flip\"=dword:00000001\n";
  platform::Registry registry(path());
  EXPECT_EQ(registry.ReadDword(kKey, "Flip"), 1u);
  EXPECT_EQ(registry.TypeOf(kKey, "binary"), platform::RegistryType::kOther);
  // A dword with no hex digits reads as nullopt, yet a write replaces it with a readable value.
  EXPECT_EQ(registry.ReadDword(kKey, "broken"), std::nullopt);
  ASSERT_TRUE(registry.WriteDword(kKey, "broken", 3));
  EXPECT_EQ(registry.ReadDword(kKey, "broken"), 3u);
  EXPECT_EQ(registry.ReadDword(kKey, "Flip"), 1u);
  std::string content;
  platform::ReadWholeFile(path(), &content);
  // Lines the parser does not understand are written back unchanged.
  EXPECT_NE(content.find("garbage without quotes\n"), std::string::npos);
  EXPECT_NE(content.find("\"binary\"=hex:01,02\n"), std::string::npos);
}

// Reads keep the parsed file: whatever happens to it is seen at the next read.
TEST_F(RegistryTest, ChangesAreSeenAtTheNextRead) {
  const std::string old = "\"Flip\"=dword:00000001\n";
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::optional<uint32_t> expected;
  } cases[] = {
      {"edited",
       [this](const std::string& p) {
         // The extra value first makes the file longer, and Flip becomes 2.
         WriteFile(p, "\"x\"=dword:00000000\n\"Flip\"=dword:00000002\n");
       },
       2},
      {"rewritten in place with the same size",
       [](const std::string& p) {
         std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
         // Two bytes back from the end is the last hex digit, just before the final newline. So 1
         // becomes 3 and the size stays the same.
         file.seekp(-2, std::ios::end);
         file << "3";
       },
       3},
      {"replaced by rename",
       [this](const std::string& p) {
         // A whole file written beside it and renamed over the path replaces the file under the
         // same name.
         WriteFile(p + ".new", "\"Flip\"=dword:00000004\n");
         ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
       },
       4},
      {"deleted", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, std::nullopt},
      {"written by the program",
       [](const std::string& p) { ASSERT_TRUE(platform::Registry(p).WriteDword(kKey, "Flip", 5)); },
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string at = folder.path() + "/" + c.name + ".reg";
    WriteFile(at, old);
    // Waiting lets the first read keep its parse, so the read after the change tests that the kept
    // parse is dropped.
    testsupport::WaitUntilSettled(at);
    platform::Registry registry(at);
    ASSERT_EQ(registry.ReadDword(kKey, "Flip"), 1u);
    c.change(at);
    EXPECT_EQ(registry.ReadDword(kKey, "Flip"), c.expected);
  }
}

TEST_F(RegistryTest, OnlyTheFirstOfKeysThatDifferInCaseIsRead) {
  // WriteFile's own header comes first with a=1. The second header names the same key in other
  // case, and none of its values, b included, are read.
  WriteFile(path(),
            "\"a\"=dword:00000001\n"
            "\n"
            "[HKEY_CURRENT_USER\\software\\m710ltx_204-q]\n"
            "\"a\"=dword:00000002\n"
            "\"b\"=dword:00000003\n");
  platform::Registry registry(path());
  EXPECT_EQ(registry.ReadDword(kKey, "a"), 1u);
  EXPECT_EQ(registry.TypeOf(kKey, "b"), platform::RegistryType::kMissing);
  EXPECT_EQ(registry.ReadDword("SOFTWARE\\M710LTX_204-Q", "A"), 1u);
}

TEST_F(RegistryTest, AnUnreadableFileIsNeverOverwritten) {
  // A folder made at the file's own path leaves a registry file that can never be read.
  ASSERT_TRUE(platform::EnsureFolder(path()));  // a folder where the file belongs
  platform::Registry registry(path());
  EXPECT_EQ(registry.ReadDword(kKey, "x"), std::nullopt);
  EXPECT_FALSE(registry.WriteDword(kKey, "x", 1));
  EXPECT_FALSE(registry.CreateKey(kKey));
}

// A gigabyte of settings is no file of ours: it is refused by its size,
// said once, and kept as it is.
TEST_F(RegistryTest, AFileTooLargeIsNotReadSaidOnceAndNeverOverwritten) {
  platform::EnsureFolder(platform::FolderOf(path()));
  const int fd = open(path().c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
  close(fd);
  platform::Registry registry(path());
  // Capture starts after construction and the exact text is one line. So the refusal is reported
  // at the first read and never again by the three calls after it.
  testing::internal::CaptureStderr();
  const uint64_t before = testsupport::BytesRead();
  EXPECT_EQ(registry.ReadDword(kKey, "dwLanguageId"), std::nullopt);
  EXPECT_EQ(registry.ReadString(kKey, "Title"), std::nullopt);
  EXPECT_FALSE(registry.WriteDword(kKey, "x", 1));
  EXPECT_FALSE(registry.CreateKey("Software\\Other"));
  EXPECT_LT(testsupport::BytesRead() - before, 64u * 1024);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(program_invocation_short_name) +
                                                        ": " + path() +
                                                        " is not read: it is larger than 4 MB\n");
  struct stat info;
  ASSERT_EQ(stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_size, off_t{1} << 30);
}

TEST_F(RegistryTest, AFolderThatCannotBeCreatedOnlyFailsTheWrites) {
  // A regular file sits where the registry's folder must go, so the folder cannot be created:
  // writes fail, and reads simply find no value.
  const std::string blocker = folder.path() + "/file";
  std::ofstream(blocker) << "x";
  platform::Registry registry(blocker + "/quorvane/registry.reg");
  EXPECT_FALSE(registry.WriteDword(kKey, "x", 1));
  EXPECT_EQ(registry.ReadDword(kKey, "x"), std::nullopt);
}

}  // namespace
