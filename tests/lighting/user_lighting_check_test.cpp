// The check a user lighting file passes before it reaches the keyboard: the
// files this program writes pass, anything else that would put defaults on
// the keyboard does not, and reading never waits or reads more than a
// colour layout file can hold.
#include "lighting/user_lighting_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "lighting/user_lighting_file.h"
#include "platform/file_io.h"
#include "tests/support/sim_process.h"

namespace {

using lighting::LightingFileProblem;

// Every text here must pass the check: the factory file shipped in the program's Skins folder, and
// the exact text WriteKey, WriteTools and WriteLayoutName produce in a new file. So must layout
// number 9, the highest, and the loose forms the reader takes: CR LF, a byte-order mark, a
// lower-case section name, spaces around keys and quoted values.
TEST(UserLightingCheckTest, WhatThisProgramWritesPasses) {
  std::string factory;
  ASSERT_EQ(platform::ReadWholeFile(
                std::string(QUORVANE_PROGRAM_DIR) + "/Skins/UserDengColor_3.userd", &factory),
            platform::ReadStatus::kOk);
  const std::string cases[] = {
      factory,
      // What the writes make of a file that was not there.
      "[Mode3]\n57=10,20,30,1\n110=0,0,255,0\ntool=1\njcolor=1,2,3\ncolor=4,5,6\n\n"
      "[MODENAME]\n3=Evening\n",
      "[PRESENTMODE]\nmode=9\n",
      // Line ends, a byte-order mark, comments, names in another encoding,
      // sections and keys of others, blanks and quotes the reader takes.
      "\xEF\xBB\xBF; mine\r\n[presentmode]\r\nmode = 2\r\n[MODENAME]\r\n2=Caf\xe9\r\n"
      "[Other]\r\nx=anything\r\n[Mode2]\r\n 57 = \"1, 2, 3, 0\"\r\nshade=?\r\n",
      // Values the reader has always taken as they are: any tool, a mark of
      // any number, a key without its mark.
      "[Mode0]\ntool=2\n57=10,20,30,5\n58=1,2,3\n",
  };
  for (const std::string& text : cases) {
    const lighting::LightingFileCheck check = lighting::CheckUserLightingText(text);
    // A failing case prints its first 60 characters and the check's detail.
    EXPECT_TRUE(check.ok()) << text.substr(0, 60) << ": " << check.detail;
  }
}

// An empty text, a comment-only text, or a mode key outside [PRESENTMODE] gives kNoLayouts, and a
// NUL byte gives kNotText. A line with no '=', an unclosed section or an empty key gives kBadLine.
// A layout outside 0 to 9, a colour part outside 0 to 255, a key entry of 2 or 5 parts, or a
// non-number gives kBadValue, as does a jcolor, color or tool of the wrong form.
TEST(UserLightingCheckTest, AnythingElseFailsWithItsReason) {
  // The NUL is added through std::string(1, '\0') because a literal taken as a C string would end
  // at it.
  const struct {
    std::string text;
    LightingFileProblem problem;
  } cases[] = {
      {"", LightingFileProblem::kNoLayouts},
      {"\n\n; only a comment\n", LightingFileProblem::kNoLayouts},
      {"[Colours]\nmode=1\n", LightingFileProblem::kNoLayouts},
      {"[Mode0]\n0=1,2,3,0\n" + std::string(1, '\0') + "\x93\x11", LightingFileProblem::kNotText},
      {"[Mode0]\nhello world\n", LightingFileProblem::kBadLine},
      {"[Mode0\n0=1,2,3,0\n", LightingFileProblem::kBadLine},
      {"[Mode0]\n=1,2,3,0\n", LightingFileProblem::kBadLine},
      {"[PRESENTMODE]\nmode=10\n", LightingFileProblem::kBadValue},
      {"[PRESENTMODE]\nmode=-1\n", LightingFileProblem::kBadValue},
      {"[Mode4]\n57=256,0,0,1\n", LightingFileProblem::kBadValue},
      {"[Mode4]\n57=-1,0,0,1\n", LightingFileProblem::kBadValue},
      {"[Mode4]\n57=1,2\n", LightingFileProblem::kBadValue},
      {"[Mode4]\n57=1,2,3,4,5\n", LightingFileProblem::kBadValue},
      {"[Mode4]\n57=rubbish\n", LightingFileProblem::kBadValue},
      {"[Mode4]\njcolor=1,2\n", LightingFileProblem::kBadValue},
      {"[Mode4]\ncolor=1,2,300\n", LightingFileProblem::kBadValue},
      {"[Mode4]\ntool=brush\n", LightingFileProblem::kBadValue},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lighting::CheckUserLightingText(c.text).problem, c.problem)
        << "'" << c.text.substr(0, 40) << "'";
  }
  EXPECT_EQ(
      lighting::DescribeLightingFileProblem(
          lighting::CheckUserLightingText("[Mode0]\n0=1,2,3,0\n[Mode4]\nno value\n"), "/p/f.userd"),
      "/p/f.userd: line 4 is not a line of a colour layout file");
  EXPECT_EQ(lighting::DescribeLightingFileProblem(
                lighting::CheckUserLightingText("[Mode0]\n[Mode4]\n7=1,2,300\n"), "/p/f.userd"),
            "/p/f.userd: the value of 7 in [Mode4] (line 3) is out of its range");
}

// A missing path, a path through a regular file, a FIFO, a folder and a 1 GiB file are each
// refused, and none hands back text. The FIFO has no writer, so plainly opening it to read would
// block. On every failure the output string keeps its old content.
TEST(UserLightingCheckTest, FilesAreReadOnlyWhenTheyAreRegularAndSmall) {
  testsupport::TempFolder folder;
  const std::string good = folder.path() + "/good.userd";
  ASSERT_TRUE(platform::ReplaceFileAtomically(good, "[PRESENTMODE]\nmode=1\n"));
  ASSERT_EQ(mkfifo((folder.path() + "/fifo.userd").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder.path() + "/folder.userd").c_str(), 0700), 0);
  ASSERT_TRUE(platform::ReplaceFileAtomically(folder.path() + "/file", ""));
  // ftruncate to 1 << 30 makes a sparse 1 GiB file without writing its data, so the size limit has
  // something large to refuse.
  const int sparse = open((folder.path() + "/large.userd").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(sparse, 0);
  ASSERT_EQ(ftruncate(sparse, 1 << 30), 0);
  close(sparse);
  const struct {
    std::string name;
    LightingFileProblem problem;
  } cases[] = {
      {"good.userd", LightingFileProblem::kNone},
      {"missing.userd", LightingFileProblem::kMissing},
      {"file/under-a-file.userd", LightingFileProblem::kMissing},
      {"fifo.userd", LightingFileProblem::kNotRegularFile},
      {"folder.userd", LightingFileProblem::kNotRegularFile},
      {"large.userd", LightingFileProblem::kTooLarge},
  };
  for (const auto& c : cases) {
    std::string text = "left";
    EXPECT_EQ(lighting::CheckUserLightingFile(folder.path() + "/" + c.name, &text).problem,
              c.problem)
        << c.name;
    if (c.problem != LightingFileProblem::kNone) {
      EXPECT_EQ(text, "left") << c.name;
    }
  }
}

// Restoring from the factory file: only a factory file that passes its check
// is copied, and what stands in the way is kept under another name.
class RestoreFromFactoryTest : public ::testing::Test {
 protected:
  // Only the factory file is made here; each test makes the profiles folder itself when it needs
  // one.
  RestoreFromFactoryTest() {
    platform::EnsureFolder(folder.path() + "/Skins");
    platform::ReplaceFileAtomically(files.FactoryFilePath(), kFactory);
  }
  static std::string Read(const std::string& path) {
    std::string content;
    platform::ReadWholeFile(path, &content);
    return content;
  }
  // Passes the check: layout 2 in use and one key entry in [Mode2].
  static constexpr const char* kFactory = "[PRESENTMODE]\nmode=2\n[Mode2]\n0=0,0,255,1\n";
  testsupport::TempFolder folder;
  std::string profiles = folder.path() + "/profiles";
  lighting::UserLightingFiles files{profiles, folder.path()};
};

// A factory file that is empty, not a colour layout file, or holds a colour part of 999 makes the
// restore fail. The message starts with the factory path, and the user file keeps "mine". A
// factory file that is gone fails with the exact message checked below.
TEST_F(RestoreFromFactoryTest, AFactoryFileThatFailsItsCheckLeavesTheUserFile) {
  ASSERT_TRUE(platform::EnsureFolder(profiles));
  ASSERT_TRUE(platform::ReplaceFileAtomically(files.UserFilePath(0), "mine"));
  for (const char* factory : {"", "rubbish", "[Mode0]\n0=999,0,0,1\n"}) {
    ASSERT_TRUE(platform::ReplaceFileAtomically(files.FactoryFilePath(), factory));
    std::string problem;
    EXPECT_FALSE(files.RestoreFromFactory(0, &problem)) << factory;
    // rfind(prefix, 0) == 0 holds only when the message starts with the path.
    EXPECT_EQ(problem.rfind(files.FactoryFilePath(), 0), 0u) << problem;
    EXPECT_EQ(Read(files.UserFilePath(0)), "mine");
  }
  ASSERT_EQ(unlink(files.FactoryFilePath().c_str()), 0);
  std::string problem;
  EXPECT_FALSE(files.RestoreFromFactory(0, &problem));
  EXPECT_EQ(problem, files.FactoryFilePath() + " does not exist");
  EXPECT_EQ(Read(files.UserFilePath(0)), "mine");
}

// A regular user file is simply replaced, with nothing kept aside. A FIFO or a folder in its place
// is renamed to its name plus ".bad", the folder with its contents. A regular file where the
// profiles folder should be is renamed to the folder name plus ".bad", and the user file is still
// written. When ".bad" is taken, the entry goes to ".bad1".
TEST_F(RestoreFromFactoryTest, WhatIsNotARegularFileIsRenamedNeverDeleted) {
  const struct {
    const char* name;
    std::function<void()> make;
    std::string aside;  // where it is kept
    bool folder;        // whether that is a folder
  } cases[] = {
      {"a garbage file", [&] { platform::ReplaceFileAtomically(files.UserFilePath(0), "x"); }, "",
       false},
      {"a FIFO", [&] { mkfifo(files.UserFilePath(0).c_str(), 0600); },
       files.UserFilePath(0) + ".bad", false},
      {"a folder with a file",
       [&] {
         platform::EnsureFolder(files.UserFilePath(0));
         platform::ReplaceFileAtomically(files.UserFilePath(0) + "/kept", "kept");
       },
       files.UserFilePath(0) + ".bad", true},
      {"a file as the profile folder",
       [&] {
         std::filesystem::remove_all(profiles);
         platform::ReplaceFileAtomically(profiles, "kept");
       },
       profiles + ".bad", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty profiles folder and no ".bad" copy.
    std::filesystem::remove_all(profiles);
    std::filesystem::remove_all(profiles + ".bad");
    platform::EnsureFolder(profiles);
    c.make();
    std::string problem;
    ASSERT_TRUE(files.RestoreFromFactory(0, &problem)) << problem;
    EXPECT_EQ(Read(files.UserFilePath(0)), kFactory);
    EXPECT_TRUE(files.Check(0).ok());
    if (c.aside.empty()) continue;
    struct stat info;
    // lstat checks the renamed entry itself, not what a link would point to.
    ASSERT_EQ(lstat(c.aside.c_str(), &info), 0);
    EXPECT_EQ(S_ISDIR(info.st_mode), c.folder);
    if (c.folder) {
      EXPECT_EQ(Read(c.aside + "/kept"), "kept");
    }
  }
  // An earlier copy is never replaced.
  ASSERT_TRUE(platform::ReplaceFileAtomically(files.UserFilePath(0) + ".bad", "older"));
  std::filesystem::remove(files.UserFilePath(0));
  ASSERT_EQ(mkfifo(files.UserFilePath(0).c_str(), 0600), 0);
  ASSERT_TRUE(files.RestoreFromFactory(0));
  EXPECT_EQ(Read(files.UserFilePath(0) + ".bad"), "older");
  EXPECT_TRUE(std::filesystem::is_fifo(files.UserFilePath(0) + ".bad1"));
}

}  // namespace
