// Parsed files kept between reads. Each lookup compares the file's identity
// (device, inode, size, modification and status-change times) with the one it
// had when it was parsed, and reads and parses it again only when they
// differ, so an edited file takes effect at the next lookup. A file that is
// missing or cannot be read is never kept; one too large or not a regular
// file is never read, and said once on stderr. Safe to use from several
// threads.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_io.h"

namespace platform {

// What stat tells of a file: enough to see that it changed.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  // None when the path cannot be stat'ed.
  static std::optional<FileIdentity> Of(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }

  // The clock file times are taken from; read it before the stat whose
  // identity is checked with Settled().
  static timespec ClockNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
  }

  // True when every change made to the file from `clock` on gives it another
  // identity. File times come from a coarse clock that may lag the one read
  // here by a tick, so a change within the same tick as the last one can
  // leave size and times as they were: a file changed in the last 50 ms is
  // not trusted. Whole-second times come from file systems that keep seconds
  // (or two-second steps), where the same holds for the last two seconds.
  bool Settled(const timespec& clock) const {
    if (changed.tv_nsec == 0) return changed.tv_sec < clock.tv_sec - 1;
    constexpr long long kMargin = 50'000'000;  // nanoseconds
    const long long at = changed.tv_sec * 1'000'000'000LL + changed.tv_nsec;
    const long long now = clock.tv_sec * 1'000'000'000LL + clock.tv_nsec;
    return at < now - kMargin;
  }

  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
           a.changed.tv_sec == b.changed.tv_sec && a.changed.tv_nsec == b.changed.tv_nsec;
  }
};

// The last few files parsed into `Document`s, least recently used dropped.
template <typename Document>
class ParsedFileCache {
 public:
  using Parser = Document (*)(std::string_view text);

  explicit ParsedFileCache(Parser parse, std::size_t capacity = 16)
      : parse_(parse), capacity_(capacity) {}
  ParsedFileCache(const ParsedFileCache&) = delete;
  ParsedFileCache& operator=(const ParsedFileCache&) = delete;

  // The file's parsed content; null when it is missing or was not read,
  // which `status` (may be null) tells apart.
  std::shared_ptr<const Document> Get(const std::string& path, ReadStatus* status = nullptr) {
    const timespec clock = FileIdentity::ClockNow();
    const std::optional<FileIdentity> before = FileIdentity::Of(path);
    if (before) {
      std::lock_guard lock(mutex_);
      if (auto entry = Find(path); entry != entries_.end() && entry->identity == *before) {
        entries_.splice(entries_.begin(), entries_, entry);
        if (status != nullptr) *status = ReadStatus::kOk;
        return entry->document;
      }
    }
    // Read and parse without the lock: other files stay available meanwhile.
    std::string content;
    const ReadStatus read = ReadWholeFile(path, &content);
    if (status != nullptr) *status = read;
    if (read != ReadStatus::kOk) {
      ReportRefusedFile(path, read);
      Forget(path);
      return nullptr;
    }
    std::shared_ptr<const Document> document = std::make_shared<const Document>(parse_(content));
    // Kept only when what was read is what the identity describes: the file
    // did not change between the two stats, nor can it change unseen later.
    if (before && before->Settled(clock) && FileIdentity::Of(path) == before)
      Keep(path, *before, document);
    else
      Forget(path);
    return document;
  }

  // Drops what is kept of the file; the program calls it after writing one.
  void Forget(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (auto entry = Find(path); entry != entries_.end()) entries_.erase(entry);
  }

 private:
  struct Entry {
    std::string path;
    FileIdentity identity;
    std::shared_ptr<const Document> document;
  };
  using Entries = std::list<Entry>;

  typename Entries::iterator Find(const std::string& path) {
    auto entry = entries_.begin();
    while (entry != entries_.end() && entry->path != path) ++entry;
    return entry;
  }

  void Keep(const std::string& path, const FileIdentity& identity,
            std::shared_ptr<const Document> document) {
    std::lock_guard lock(mutex_);
    if (auto entry = Find(path); entry != entries_.end()) entries_.erase(entry);
    entries_.push_front(Entry{path, identity, std::move(document)});
    while (entries_.size() > capacity_) entries_.pop_back();
  }

  const Parser parse_;
  const std::size_t capacity_;
  std::mutex mutex_;
  // Most recently used first.
  Entries entries_;
};

}  // namespace platform
