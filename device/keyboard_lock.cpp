#include "device/keyboard_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/keyboard_lock_place.h"
#include "device/lock_holder.h"
#include "service/sim_watch_dir.h"

namespace device {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);

}  // namespace

KeyboardLock::KeyboardLock(std::string path, std::chrono::milliseconds waitLimit)
    : path_(std::move(path)), waitLimit_(waitLimit) {}

KeyboardLock::~KeyboardLock() {
  if (fd_ >= 0) close(fd_);
}

std::string KeyboardLock::DefaultPath(std::string* error) {
  const LockFolders folders = DefaultLockFolders();
  const LockPlace place = ChooseLockPlace(folders);
  if (error != nullptr) *error = place.problem;
  // The service makes the simulator's folder too, but perhaps after this.
  if (place.simulated && !corvial::MakeWatchDir(folders.simulator)) {
    if (error != nullptr) *error = "cannot create " + folders.simulator;
    return {};
  }
  return place.path;
}

bool KeyboardLock::OpenFile() {
  if (fd_ >= 0) return true;
  // Read-only, so that every user may take a file another user made; never
  // through a link, and never waiting on something that is no file. An
  // existing file is opened without O_CREAT: fs.protected_regular refuses
  // that on another user's file in a sticky folder, even to root.
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
    fd_ = open(path_.c_str(), kFlags);
    if (fd_ >= 0 || errno != ENOENT) break;
    fd_ = open(path_.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    // Readable by every user whatever this one's umask; when that fails the
    // file still serves this user.
    if (fd_ >= 0 && fchmod(fd_, 0644) != 0) break;
    if (fd_ < 0 && errno != EEXIST) break;
    // Another program made it first (or removed it again): open that one.
  }
  std::string problem;
  if (fd_ < 0) {
    problem = path_ + ": " + std::strerror(errno);
  } else if (struct stat info; fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = path_ + " is not a regular file";
    CloseFile();
  }
  std::lock_guard lock(mutex_);
  problem_ = problem;
  return fd_ >= 0;
}

bool KeyboardLock::IsInPlace() const {
  struct stat held, named;
  return fstat(fd_, &held) == 0 && lstat(path_.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void KeyboardLock::CloseFile() {
  close(fd_);
  fd_ = -1;
}

KeyboardLock::Result KeyboardLock::Acquire(const std::function<bool()>& cancel) {
  const auto deadline = std::chrono::steady_clock::now() + waitLimit_;
  const std::thread::id self = std::this_thread::get_id();
  // Another thread of this process: wait for it in steps, so that a cancel
  // request is noticed (and asked without the mutex held).
  {
    std::unique_lock lock(mutex_);
    if (owner_ == self) {
      ++depth_;
      return Result::kHeld;
    }
    while (owner_ != std::thread::id{}) {
      if (released_.wait_for(lock, kPollStep, [this] { return owner_ == std::thread::id{}; })) {
        break;
      }
      lock.unlock();
      if (cancel && cancel()) return Result::kCancelled;
      if (std::chrono::steady_clock::now() >= deadline) return Result::kBusy;
      lock.lock();
    }
    owner_ = self;
  }
  for (;;) {
    if (!OpenFile()) {
      Abandon();
      return Result::kUnusable;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      // A file removed and made again (by a clean-up of old files, say) is
      // another lock: only the one in place keeps others out.
      if (IsInPlace()) break;
      CloseFile();
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      {
        std::lock_guard lock(mutex_);
        problem_ = path_ + ": " + std::strerror(errno);
      }
      Abandon();
      return Result::kUnusable;
    }
    if (cancel && cancel()) {
      Abandon();
      return Result::kCancelled;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      Abandon();
      return Result::kBusy;
    }
    std::this_thread::sleep_for(kPollStep);
  }
  std::lock_guard lock(mutex_);
  depth_ = 1;
  return Result::kHeld;
}

void KeyboardLock::Abandon() {
  {
    std::lock_guard lock(mutex_);
    owner_ = std::thread::id{};
  }
  released_.notify_all();
}

void KeyboardLock::Release() {
  {
    std::lock_guard lock(mutex_);
    if (--depth_ > 0) return;
    flock(fd_, LOCK_UN);
    owner_ = std::thread::id{};
  }
  released_.notify_all();
}

std::string KeyboardLock::Holder() const {
  const std::optional<LockHolder> holder = FindLockHolder(path_);
  return holder ? DescribeLockHolder(*holder) : std::string();
}

std::string KeyboardLock::problem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

}  // namespace device
