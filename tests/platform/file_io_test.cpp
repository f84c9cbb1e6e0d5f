// Reading and replacing files: only regular files within the reader's cap
// are read, without waiting and without reading a larger one; only regular
// files are ever replaced, links are followed, permissions kept, and a
// failure says why and leaves the old file.
#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/process_io.h"
#include "tests/support/sim_process.h"
#include "tests/support/small_disk.h"

namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder.path() + "/" + name; }
  // Failures leave `content` empty, as the read test shows, so `Read` returns "" when the file
  // cannot be read.
  static std::string Read(const std::string& path) {
    std::string content;
    platform::ReadWholeFile(path, &content);
    return content;
  }
  testsupport::TempFolder folder;
};

TEST_F(FileIoTest, OnlyRegularFilesWithinTheCapAreReadAndNothingOfALargerOne) {
  using platform::ReadStatus;
  ASSERT_TRUE(platform::ReplaceFileAtomically(Path("eight"), "12345678"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(Path("nine"), "123456789"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  // A gigabyte that takes no room on the disk.
  const int fd = open(Path("sparse").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // Truncating to 1 << 30 bytes makes a one-gigabyte file, well past `kTextFileCap`.
  ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
  close(fd);
  const struct {
    std::string path;
    std::size_t cap;
    ReadStatus status;
    std::string content;
  } cases[] = {
      {Path("eight"), 8, ReadStatus::kOk, "12345678"},
      {Path("nine"), 8, ReadStatus::kTooLarge, ""},
      {Path("sparse"), platform::kTextFileCap, ReadStatus::kTooLarge, ""},
      {Path("fifo"), platform::kTextFileCap, ReadStatus::kNotRegular, ""},  // no writer: no wait
      {Path("folder"), platform::kTextFileCap, ReadStatus::kNotRegular, ""},
      {"/dev/zero", platform::kTextFileCap, ReadStatus::kNotRegular, ""},
      {Path("missing"), platform::kTextFileCap, ReadStatus::kMissing, ""},
      {Path("eight/under-a-file"), platform::kTextFileCap, ReadStatus::kMissing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Starting from "left over" shows that every failed read clears the output.
    std::string content = "left over";
    const uint64_t before = testsupport::BytesRead();
    EXPECT_EQ(platform::ReadWholeFile(c.path, &content, c.cap), c.status);
    // Fewer than 4096 bytes read per case shows that the size and type are checked before reading.
    // The nine-byte file and the sparse gigabyte are never read in.
    EXPECT_LT(testsupport::BytesRead() - before, 4096u);
    EXPECT_EQ(content, c.content);
  }
  // Without a cap argument the description names 4 MB. With one, it names the given cap in bytes.
  EXPECT_EQ(platform::DescribeReadStatus(ReadStatus::kTooLarge), "it is larger than 4 MB");
  EXPECT_EQ(platform::DescribeReadStatus(ReadStatus::kTooLarge, 8), "it is larger than 8 bytes");
}

TEST_F(FileIoTest, ALinkIsFollowedToItsFileWhichKeepsItsPermissions) {
  ASSERT_TRUE(platform::ReplaceFileAtomically(Path("real.fwc"), "old"));
  chmod(Path("real.fwc").c_str(), 0640);
  fs::create_symlink("real.fwc", Path("link.fwc"));
  // A chain of two links, the first relative and the second absolute, both resolved to `real.fwc`.
  fs::create_symlink(Path("link.fwc"), Path("link-to-link.fwc"));

  std::string error;
  // Replacing through the chain writes the final file and keeps its 0640 mode. Both links stay
  // links rather than being replaced by regular files.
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
  // A link to a fifo is refused like the fifo itself, since the type checked is that of the link's
  // target.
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
  // The folder stays empty, so not even a temporary file was created inside it.
  EXPECT_EQ(fs::directory_iterator(Path("folder")), fs::directory_iterator());
}

TEST_F(FileIoTest, AFullDiskIsReportedAndTheOldFileStays) {
  fs::create_directory(Path("disk"));
  // The 64 KB disk holds the 20000-byte file but not its 200000-byte replacement.
  testsupport::SmallDisk disk(Path("disk"), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  const std::string path = Path("disk/file");
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string(20000, 'a')));
  std::string error;
  EXPECT_FALSE(platform::ReplaceFileAtomically(path, std::string(200000, 'b'), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(Read(path), std::string(20000, 'a'));
  // Only the original file remains in the disk's folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("disk")), fs::directory_iterator()), 1)
      << "no temporary file left behind";
}

}  // namespace
