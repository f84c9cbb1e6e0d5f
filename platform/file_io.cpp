/*
 * Reads whole files under a size cap, reports refused ones, and replaces files through a temporary
 * file and a rename. ReadWholeFile checks the kind and size of the opened descriptor before
 * reading. ReportRefusedFile prints each refused path and reason once, worded by
 * DescribeReadStatus. ReplaceFileAtomically first resolves symbolic links with WriteTarget, so the
 * rename replaces the linked file and not the link. EnsureFolder creates missing parents
 * recursively through FolderOf.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace platform {

ReadStatus ReadWholeFile(const std::string& path, std::string* content, std::size_t cap) {
  content->clear();
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. The fstat below asks about this
  // descriptor, so the file checked is the file read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? ReadStatus::kMissing : ReadStatus::kUnreadable;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info;
  if (fstat(fd, &info) != 0) return ReadStatus::kUnreadable;
  if (!S_ISREG(info.st_mode)) return ReadStatus::kNotRegular;
  if (static_cast<uint64_t>(info.st_size) > cap) return ReadStatus::kTooLarge;
  content->reserve(static_cast<std::size_t>(info.st_size));
  // A file that grows while it is read still stops at the cap.
  char buffer[16384];
  for (;;) {
    // One byte past the cap tells that it grew.
    const std::size_t left = cap - content->size();
    // With 100 bytes left under the cap, 101 are asked for. With none left, one byte is asked for,
    // and getting it means the file outgrew the cap.
    const ssize_t n = read(fd, buffer, left < sizeof buffer ? left + 1 : sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      content->clear();
      return ReadStatus::kUnreadable;
    }
    content->append(buffer, static_cast<std::size_t>(n));
    if (content->size() > cap) {
      content->clear();
      content->shrink_to_fit();
      return ReadStatus::kTooLarge;
    }
  }
  return ReadStatus::kOk;
}

std::string DescribeReadStatus(ReadStatus status, std::size_t cap) {
  switch (status) {
    case ReadStatus::kOk:
      return {};
    case ReadStatus::kMissing:
      return "it does not exist";
    case ReadStatus::kUnreadable:
      return "it cannot be read";
    case ReadStatus::kNotRegular:
      return "it is not a regular file";
    case ReadStatus::kTooLarge:
      // The default 4 MiB cap reads "larger than 4 MB"; a cap of 1000 reads "larger than 1000
      // bytes".
      return cap % (1024 * 1024) == 0
                 ? "it is larger than " + std::to_string(cap / (1024 * 1024)) + " MB"
                 : "it is larger than " + std::to_string(cap) + " bytes";
  }
  return "it cannot be read";
}

void ReportRefusedFile(const std::string& path, ReadStatus status, std::size_t cap) {
  if (status != ReadStatus::kTooLarge && status != ReadStatus::kNotRegular) return;
  // Lookups come many times a second: each file and reason is said once.
  // Never destroyed: lookups may still run on other threads at exit.
  static auto* const mutex = new std::mutex;
  static auto* const said = new std::set<std::pair<std::string, ReadStatus>>;
  {
    std::lock_guard lock(*mutex);
    // emplace fails for a pair already said. Printing happens after the lock is released.
    if (!said->emplace(path, status).second) return;
  }
  std::fprintf(stderr, "%s: %s is not read: %s\n", program_invocation_short_name, path.c_str(),
               DescribeReadStatus(status, cap).c_str());
}

namespace {

bool Failed(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = reason;
  return false;
}

bool FailedWithErrno(std::string* error) {
  return Failed(error, std::strerror(errno));
}

// The regular file a write to `path` must replace, following symbolic links;
// the path itself when nothing is there yet.
bool WriteTarget(const std::string& path, std::string* target, std::string* error) {
  *target = path;
  // As many links as the system itself follows.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(target->c_str(), &info) != 0) {
      // A missing name is a valid target, even at the end of a dangling link; the file is created
      // there.
      if (errno == ENOENT) return true;
      return FailedWithErrno(error);
    }
    if (S_ISREG(info.st_mode)) return true;
    if (!S_ISLNK(info.st_mode)) return Failed(error, "it is not a regular file");
    std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t n = readlink(target->c_str(), link.data(), link.size());
    if (n < 0) return FailedWithErrno(error);
    const std::string next(link.data(), static_cast<std::size_t>(n));
    const std::string folder = FolderOf(*target);
    *target = next.front() == '/' || folder.empty() ? next : folder + "/" + next;
  }
  return Failed(error, std::strerror(ELOOP));
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string* error) {
  std::string target;
  if (!WriteTarget(path, &target, error)) return false;
  std::string pattern = target + ".XXXXXX";
  // Kept beside the target, the temporary file is on the same file system, which an atomic rename
  // needs.
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return FailedWithErrno(error);
  // Keep the permissions of the file being replaced; new files are private.
  struct stat existing;
  fchmod(fd, stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0600);
  int failure = 0;
  std::size_t written = 0;
  while (failure == 0 && written < content.size()) {
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write returning 0 would loop forever, so it counts as EIO.
    if (n < 0)
      failure = errno;
    else if (n == 0)
      failure = EIO;
    else
      written += static_cast<std::size_t>(n);
  }
  // The data is on disk before the rename exposes it under the target's name.
  if (failure == 0 && fsync(fd) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && std::rename(pattern.c_str(), target.c_str()) != 0) failure = errno;
  if (failure == 0) return true;
  unlink(pattern.c_str());
  return Failed(error, std::strerror(failure));
}

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string parent = FolderOf(path);
  // Recursion stops at a bare name, whose folder is empty, or at "/", its own folder. EEXIST
  // covers a folder made by someone else in between.
  if (!parent.empty() && parent != path && !EnsureFolder(parent)) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // "a/b" gives "a", and "/etc" gives "/".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform
