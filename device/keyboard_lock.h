// One program at a time on the keyboard. A whole sequence (a configuration
// bracket, a full read, a read-modify-write of the settings block) and every
// single transaction hold this lock, so two programs of the user never
// interleave their packets or take each other's replies. Across processes it
// is an flock on a lock file in the user's runtime folder, which the kernel
// releases when a process dies; within a process it is recursive for the
// thread that holds it and makes other threads wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace device {

class KeyboardLock {
 public:
  // `path`: the lock file. `waitLimit`: how long Acquire waits for another
  // holder before it gives up.
  explicit KeyboardLock(std::string path,
                        std::chrono::milliseconds waitLimit = std::chrono::seconds(20));
  ~KeyboardLock();
  KeyboardLock(const KeyboardLock&) = delete;
  KeyboardLock& operator=(const KeyboardLock&) = delete;

  // The lock file every program of this user uses for the keyboard; empty
  // (with the reason in `error`) when the runtime folder is unusable.
  static std::string DefaultPath(std::string* error = nullptr);

  enum class Result { kHeld, kBusy, kCancelled, kUnusable };
  // Takes the lock for the calling thread, again when it holds it already.
  // Waits up to the wait limit; `cancel` is asked while waiting.
  Result Acquire(const std::function<bool()>& cancel = {});
  void Release();

  // Who holds the lock, as its holder wrote it ("quorvanectl, process 42");
  // empty when unknown.
  std::string Holder() const;
  const std::string& path() const { return path_; }
  std::chrono::milliseconds waitLimit() const { return waitLimit_; }

 private:
  bool OpenFile();
  void WriteHolder();
  // Gives up the calling thread's claim when it could not take the file.
  void Abandon();

  std::string path_;
  std::chrono::milliseconds waitLimit_;
  // Which thread of the process holds (or is taking) the lock, and how often.
  // Not a timed mutex: its timed waits go through pthread_mutex_clocklock,
  // which ThreadSanitizer does not see, so every hand-over looked unordered.
  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;  // guarded by mutex_; none while free
  int depth_ = 0;          // guarded by mutex_
  int fd_ = -1;            // the owner's alone
};

}  // namespace device
