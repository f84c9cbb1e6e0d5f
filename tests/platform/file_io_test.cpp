// Replacing files: only regular files are ever replaced, links are followed,
// permissions kept, and a failure says why and leaves the old file.
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/sim_process.h"
#include "tests/support/small_disk.h"

namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder.path() + "/" + name; }
  static std::string Read(const std::string& path) {
    std::string content;
    platform::ReadWholeFile(path, &content);
    return content;
  }
  testsupport::TempFolder folder;
};

TEST_F(FileIoTest, ALinkIsFollowedToItsFileWhichKeepsItsPermissions) {
  ASSERT_TRUE(platform::ReplaceFileAtomically(Path("real.fwc"), "old"));
  chmod(Path("real.fwc").c_str(), 0640);
  fs::create_symlink("real.fwc", Path("link.fwc"));
  fs::create_symlink(Path("link.fwc"), Path("link-to-link.fwc"));

  std::string error;
  ASSERT_TRUE(platform::ReplaceFileAtomically(Path("link-to-link.fwc"), "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link.fwc")));
  EXPECT_TRUE(fs::is_symlink(Path("link-to-link.fwc")));
  EXPECT_EQ(Read(Path("real.fwc")), "new");
  struct stat info;
  ASSERT_EQ(stat(Path("real.fwc").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // A link to a file not there yet creates that file.
  fs::create_symlink("later.fwc", Path("dangling.fwc"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(Path("dangling.fwc"), "made"));
  EXPECT_TRUE(fs::is_symlink(Path("dangling.fwc")));
  EXPECT_EQ(Read(Path("later.fwc")), "made");
}

TEST_F(FileIoTest, AnythingButARegularFileIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("fifo"), Path("link-to-fifo"));
  for (const std::string& path :
       {Path("fifo"), Path("folder"), Path("link-to-fifo"), std::string("/dev/null")}) {
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileAtomically(path, "bytes", &error)) << path;
    EXPECT_EQ(error, "it is not a regular file") << path;
  }
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(fs::directory_iterator(Path("folder")), fs::directory_iterator());
}

TEST_F(FileIoTest, AFullDiskIsReportedAndTheOldFileStays) {
  fs::create_directory(Path("disk"));
  testsupport::SmallDisk disk(Path("disk"), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  const std::string path = Path("disk/file");
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string(20000, 'a')));
  std::string error;
  EXPECT_FALSE(platform::ReplaceFileAtomically(path, std::string(200000, 'b'), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(Read(path), std::string(20000, 'a'));
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("disk")), fs::directory_iterator()), 1)
      << "no temporary file left behind";
}

}  // namespace
