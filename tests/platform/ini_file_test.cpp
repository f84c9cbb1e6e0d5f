// INI access: lookups as the program's readers expect them, and writes that
// change one line and keep everything else.
#include "platform/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/file_io.h"
#include "tests/platform/settled_file.h"
#include "tests/support/process_io.h"
#include "tests/support/sim_process.h"

namespace {

using platform::IniDocument;

// Each test that touches files gets a fresh TempFolder. Write stores content byte for byte through
// a binary stream, so BOM and CRLF bytes stay as given, and returns the full path. Read returns
// the whole file.
class IniFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::string content;
    platform::ReadWholeFile(path, &content);
    return content;
  }
  testsupport::TempFolder folder;
};

TEST(IniDocumentTest, LookupsIgnoreCaseAndTakeTheFirstMatch) {
  // Parsing trims the spaces around a value and strips one pair of matching double or single
  // quotes, keeping the spaces inside them. A lone opening quote stays part of the value. Key and
  // KEY both match key, so only the first of them counts.
  const IniDocument document = IniDocument::Parse(
      "; comment\n"
      "[Text]\n"
      "Key = first value  \n"
      "KEY=second\n"
      "quoted=\"  spaced  \"\n"
      "single=' x '\n"
      "half=\"open\n"
      "empty=\n"
      "[TEXT]\n"
      "other=from the second section\n"
      "[Light]\n"
      "key=light\n");
  const struct {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"TEXT", "key", "first value"},    {"text", "KEY", "first value"},
      {"TEXT", "quoted", "  spaced  "},  {"TEXT", "single", " x "},
      {"TEXT", "half", "\"open"},        {"TEXT", "empty", ""},
      {"TEXT", "other", std::nullopt},  // only the first section of a name counts
      {"LIGHT", "key", "light"},         {"MODE", "key", std::nullopt},
      {"TEXT", "missing", std::nullopt}, {"TEXT", "; comment", std::nullopt},
  };
  // Find gives nullopt, not an empty string, for an absent section or key, so "empty=" is told
  // apart from a missing key; the comment line is never taken as a key.
  for (const auto& c : cases) EXPECT_EQ(document.Find(c.section, c.key), c.expected) << c.key;
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGiveTheDefault) {
  const std::string path = Write("a.ini", "[S]\nk=v\n");
  // A missing file, section or key each give the default; the last check shows that section and
  // key are matched without case.
  EXPECT_EQ(platform::ReadIniText(folder.path() + "/none.ini", "S", "k", "#Error"), "#Error");
  EXPECT_EQ(platform::ReadIniText(path, "T", "k", "#Error"), "#Error");
  EXPECT_EQ(platform::ReadIniText(path, "S", "x", "dflt"), "dflt");
  EXPECT_EQ(platform::ReadIniText(path, "s", "K", "dflt"), "v");
}

// Lookups keep the parsed file: whatever happens to it is seen at the next one.
TEST_F(IniFileTest, ChangesAreSeenAtTheNextLookup) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    const char* expected;
  } cases[] = {
      {"edited",
       [this](const std::string& p) { Write(p.substr(p.rfind('/') + 1), "[S]\nk=longer\n"); },
       "longer"},
      {"rewritten in place with the same size",
       [](const std::string& p) {
         // Opening for reading and writing does not truncate, and "k=new" is as long as "k=old",
         // so the file keeps its size and only its content changes.
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary) << "[S]\nk=new\n";
       },
       "new"},
      {"replaced by rename",
       [this](const std::string& p) {
         const std::string other = Write("other.ini", "[S]\nk=renamed\n");
         ASSERT_EQ(std::rename(other.c_str(), p.c_str()), 0);
       },
       "renamed"},
      {"deleted", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, "#Error"},
      {"written by the program",
       [](const std::string& p) { ASSERT_TRUE(platform::WriteIniText(p, "S", "k", "written")); },
       "written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(std::string(c.name) + ".ini", "[S]\nk=old\n");
    // Waiting first lets the lookup below be answered from a kept parse, so the lookup after the
    // change shows whether that kept parse is dropped.
    testsupport::WaitUntilSettled(path);
    ASSERT_EQ(platform::ReadIniText(path, "S", "k", "#Error"), "old");
    c.change(path);
    EXPECT_EQ(platform::ReadIniText(path, "S", "k", "#Error"), c.expected);
  }
}

TEST_F(IniFileTest, ValuesAreCutToTheBufferWithoutSplittingACharacter) {
  const std::string longValue(300, 'x');
  const std::string path =
      Write("long.ini", "\xEF\xBB\xBF[S]\nlong=" + longValue + "\nwide=\xC3\xA9\xC3\xA9\xC3\xA9\n");
  // With no size the value is cut to 259 characters. With a size N it keeps N-1, so 11 gives 10; a
  // default longer than the buffer is cut the same way, 5 giving "dddd".
  EXPECT_EQ(platform::ReadIniText(path, "S", "long", ""), std::string(259, 'x'));
  EXPECT_EQ(platform::ReadIniText(path, "S", "long", "", 11), std::string(10, 'x'));
  // The value after the BOM is three two-byte characters. A size of 3 keeps two whole characters,
  // four bytes, so the limit counts characters, not bytes.
  EXPECT_EQ(platform::ReadIniText(path, "S", "wide", "", 3), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(platform::ReadIniText(path, "S", "none", std::string(300, 'd'), 5), "dddd");
}

TEST_F(IniFileTest, IntegersReadLikeThePlatformReadsThem) {
  const std::string path = Write("n.ini", "[S]\na=42\nb=-7\nc=12px\nd=abc\ne=\n");
  // Leading digits are read and the rest ignored, so 12px gives 12. A present value with no
  // digits, or an empty one, gives 0; only a missing key gives the default.
  EXPECT_EQ(platform::ReadIniInt(path, "S", "a", 5), 42);
  EXPECT_EQ(platform::ReadIniInt(path, "S", "b", 5), -7);
  EXPECT_EQ(platform::ReadIniInt(path, "S", "c", 5), 12);
  EXPECT_EQ(platform::ReadIniInt(path, "S", "d", 5), 0);
  EXPECT_EQ(platform::ReadIniInt(path, "S", "e", 5), 0);
  EXPECT_EQ(platform::ReadIniInt(path, "S", "f", 5), 5);
}

TEST_F(IniFileTest, WritesChangeOneLineAndKeepTheRest) {
  const std::string original =
      "\xEF\xBB\xBF; user colours\r\n"
      "[KEYCOLOR]\r\n"
      "DengCheck=0\r\n"
      "  ; kept comment\r\n"
      "\r\n"
      "[Other]\r\n"
      "a=1\r\n";
  const std::string path = Write("w.ini", original);
  // Lower-case names still find DengCheck, whose line keeps its own spelling and its CRLF ending.
  ASSERT_TRUE(platform::WriteIniText(path, "keycolor", "dengcheck", "1"));
  // A new key goes after the last non-blank line of its section, so it lands after the indented
  // comment and before the blank separator line.
  ASSERT_TRUE(platform::WriteIniText(path, "KEYCOLOR", "New", "value"));
  // A new section is appended after a blank line; a value with spaces at either end is written in
  // quotes so that reading it back keeps them.
  ASSERT_TRUE(platform::WriteIniText(path, "Third", "x", "  padded  "));
  EXPECT_EQ(Read(path),
            "\xEF\xBB\xBF; user colours\r\n"
            "[KEYCOLOR]\r\n"
            "DengCheck=1\r\n"
            "  ; kept comment\r\n"
            "New=value\r\n"
            "\r\n"
            "[Other]\r\n"
            "a=1\r\n"
            "\r\n"
            "[Third]\r\n"
            "x=\"  padded  \"\r\n");
  EXPECT_EQ(platform::ReadIniText(path, "Third", "x", ""), "  padded  ");
}

TEST_F(IniFileTest, WriteCreatesTheFileOnlyWhenItsFolderExists) {
  const std::string path = folder.path() + "/wskb.ini";
  ASSERT_TRUE(platform::WriteIniText(path, "KEYCOLOR", "DengCheck", "1"));
  // A file made from nothing has no BOM and uses LF endings.
  EXPECT_EQ(Read(path), "[KEYCOLOR]\nDengCheck=1\n");
  EXPECT_FALSE(platform::WriteIniText(folder.path() + "/missing/x.ini", "S", "k", "v"));
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string path = folder.path() + "/folder.ini";
  // A directory at the file's path cannot be read as a file, so the write must fail and leave it
  // in place.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_FALSE(platform::WriteIniText(path, "S", "k", "v"));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(IniFileTest, AFileTooLargeIsNotReadAndNeverReplaced) {
  const std::string path = folder.path() + "/wskb.ini";
  // ftruncate makes a sparse 1 GiB file without writing its bytes.
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
  close(fd);
  testing::internal::CaptureStderr();
  const uint64_t before = testsupport::BytesRead();
  EXPECT_EQ(platform::ReadIniText(path, "KEYCOLOR", "DengCheck", "none"), "none");
  EXPECT_EQ(platform::ReadIniInt(path, "KEYCOLOR", "DengCheck", 7), 7);
  EXPECT_FALSE(platform::WriteIniText(path, "KEYCOLOR", "DengCheck", "1"));
  // Under 64 KiB read across the three calls shows the size is checked before any content is read.
  EXPECT_LT(testsupport::BytesRead() - before, 64u * 1024);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(path + " is not read"), std::string::npos);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, off_t{1} << 30);
}

TEST(IniDocumentTest, KeysThatCannotBeStoredAreRefused) {
  IniDocument document = IniDocument::Parse("");
  // A key that is empty, holds '=', begins with '[' or holds a line break could not be read back
  // as the same key, so Set refuses it.
  EXPECT_FALSE(document.Set("S", "", "v"));
  EXPECT_FALSE(document.Set("S", "a=b", "v"));
  EXPECT_FALSE(document.Set("S", "[x", "v"));
  EXPECT_FALSE(document.Set("S", "line\nbreak", "v"));
  // A line break in a value is not refused but turned into a space, keeping the entry on one line.
  EXPECT_TRUE(document.Set("S", "name", "two\nlines"));
  EXPECT_EQ(document.Find("S", "name"), "two lines");
}

}  // namespace
