// The parsed-file cache: a file is parsed again exactly when it changed, and
// only a few files are kept.
#include "platform/file_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "tests/platform/settled_file.h"
#include "tests/support/sim_process.h"

namespace {

using platform::ReadStatus;

struct Text {
  std::string content;
};

// The counter is global because the cache takes a plain function. It is atomic because
// `ThreadsShareIt` parses from four threads at once, and `SetUp` resets it for each test.
std::atomic<int> parses{0};

Text CountedParse(std::string_view content) {
  ++parses;
  return Text{std::string(content)};
}

class ParsedFileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { parses = 0; }
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string Settled(const std::string& name, const std::string& content) {
    const std::string path = Write(name, content);
    testsupport::WaitUntilSettled(path);
    return path;
  }
  std::string Content(const std::string& path) {
    const auto document = cache.Get(path);
    // "(none)" stands for a lookup that returned null.
    return document ? document->content : "(none)";
  }

  testsupport::TempFolder folder;
  // The cache keeps at most four parsed files.
  platform::ParsedFileCache<Text> cache{&CountedParse, 4};
};

TEST_F(ParsedFileCacheTest, AnUnchangedFileIsParsedOnce) {
  const std::string path = Settled("a.ini", "one");
  const auto first = cache.Get(path);
  ASSERT_NE(first, nullptr);
  // Later lookups of an unchanged file return the same shared object, with no new parse.
  EXPECT_EQ(cache.Get(path), first);
  EXPECT_EQ(cache.Get(path), first);
  EXPECT_EQ(parses, 1);
  // `Forget` drops the entry, so the next lookup parses the file again.
  cache.Forget(path);
  EXPECT_EQ(Content(path), "one");
  EXPECT_EQ(parses, 2);
}

TEST_F(ParsedFileCacheTest, EveryKindOfChangeIsSeenAtTheNextLookup) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    const char* expected;
  } cases[] = {
      {"appended", [](const std::string& p) { std::ofstream(p, std::ios::app) << " more"; },
       "one more"},
      // Same inode, same size: only the times tell.
      {"rewritten in place",
       [](const std::string& p) {
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary) << "two";
       },
       "two"},
      {"replaced by rename",
       [this](const std::string& p) {
         const std::string other = Write("other", "two");
         ASSERT_EQ(std::rename(other.c_str(), p.c_str()), 0);
       },
       "two"},
      {"replaced by the program",
       [](const std::string& p) { ASSERT_TRUE(platform::ReplaceFileAtomically(p, "two")); }, "two"},
      {"deleted", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, "(none)"},
      {"a folder in its place",
       [](const std::string& p) {
         ASSERT_EQ(unlink(p.c_str()), 0);
         ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
       },
       "(none)"},
  };
  // Each case uses its own file name, so an entry left by an earlier case cannot answer for this
  // one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Settled(std::string(c.name) + ".ini", "one");
    ASSERT_EQ(Content(path), "one");
    c.change(path);
    EXPECT_EQ(Content(path), c.expected);
  }
}

TEST_F(ParsedFileCacheTest, AMissingOrUnreadableFileIsNotKeptButReadWhenItComes) {
  const std::string path = folder.path() + "/later.ini";
  ReadStatus status = ReadStatus::kOk;
  // Neither a missing path nor a folder is cached or parsed. The single parse counted at the end
  // belongs to the file that appears later.
  EXPECT_EQ(cache.Get(path, &status), nullptr);
  EXPECT_EQ(status, ReadStatus::kMissing);
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  EXPECT_EQ(cache.Get(path, &status), nullptr);
  EXPECT_EQ(status, ReadStatus::kNotRegular);
  ASSERT_EQ(rmdir(path.c_str()), 0);
  Settled("later.ini", "here");
  EXPECT_EQ(Content(path), "here");
  EXPECT_EQ(parses, 1);
}

// After 0–3 are loaded and 0 is touched again, the usage order from oldest is 1, 2, 3, 0. Loading
// 4 evicts 1, so 0, 2, 3 and 4 are hits (still 5 parses), and 1 is parsed a sixth time.
TEST_F(ParsedFileCacheTest, TheLeastRecentlyUsedFileMakesRoom) {
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) paths.push_back(Settled(std::to_string(i), std::to_string(i)));
  for (int i = 0; i < 4; ++i) cache.Get(paths[i]);
  cache.Get(paths[0]);  // now 1 is the least recently used
  cache.Get(paths[4]);
  ASSERT_EQ(parses, 5);
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(Content(paths[i]), std::to_string(i));
  EXPECT_EQ(parses, 5);
  EXPECT_EQ(Content(paths[1]), "1");
  EXPECT_EQ(parses, 6);
}

// More files than it keeps, read from several threads while one of them is
// replaced over and over: every answer is the right file's.
TEST_F(ParsedFileCacheTest, ThreadsShareIt) {
  // Six files against a capacity of four force evictions while the readers run.
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i)
    paths.push_back(Settled(std::to_string(i), "file " + std::to_string(i)));
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      for (int n = 0; n < 2000; ++n) {
        // Each thread starts at a different offset, so the threads request different files at the
        // same moment.
        const std::size_t i = static_cast<std::size_t>(n + t) % paths.size();
        if (Content(paths[i]) != "file " + std::to_string(i)) ++wrong;
      }
    });
  // The file is replaced with identical content. Any wrong answer therefore means a lookup
  // returned another file's entry or a null, not a stale one.
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(platform::ReplaceFileAtomically(paths[0], "file 0"));
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
