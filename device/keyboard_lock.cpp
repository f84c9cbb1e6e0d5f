#include "device/keyboard_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "device/device_units.h"
#include "platform/runtime_folder.h"

namespace device {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);

// What the lock file says of its holder, worked out once per process.
const std::string& HolderText() {
  static const std::string text = [] {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return (name.empty() ? std::string("a program") : name) + ", process " +
           std::to_string(getpid()) + "\n";
  }();
  return text;
}

}  // namespace

KeyboardLock::KeyboardLock(std::string path, std::chrono::milliseconds waitLimit)
    : path_(std::move(path)), waitLimit_(waitLimit) {}

KeyboardLock::~KeyboardLock() {
  if (fd_ >= 0) close(fd_);
}

std::string KeyboardLock::DefaultPath(std::string* error) {
  const std::string folder = platform::RuntimeFolder(error);
  if (folder.empty()) return {};
  char name[64];
  std::snprintf(name, sizeof name, "/keyboard-%04x-%04x.lock", kVendorId, kProductId);
  return folder + name;
}

bool KeyboardLock::OpenFile() {
  if (fd_ >= 0) return true;
  // Never through a symbolic link: the file is ours, in our private folder.
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  return fd_ >= 0;
}

void KeyboardLock::WriteHolder() {
  const std::string& text = HolderText();
  if (ftruncate(fd_, 0) == 0 && pwrite(fd_, text.data(), text.size(), 0) < 0) {
    // Only a hint for the messages of those who wait.
  }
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
  if (!OpenFile()) {
    Abandon();
    return Result::kUnusable;
  }
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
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
  WriteHolder();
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
  std::ifstream file(path_);
  std::string holder;
  std::getline(file, holder);
  return holder;
}

}  // namespace device
