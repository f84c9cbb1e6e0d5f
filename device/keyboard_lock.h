// One program at a time on the keyboard. A whole sequence (a configuration
// bracket, a full read, a read-modify-write of the settings block) and every
// single transaction hold this lock, so two programs never interleave their
// packets or take each other's replies, even when they run for different
// users or in different sessions. Across processes it is an flock on a lock
// file every program of the computer finds (keyboard_lock_place.h), which
// the kernel releases when a process dies; within a process it is recursive
// for the thread that holds it and makes other threads wait.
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

  // The lock file every program of this computer uses for the keyboard (the
  // simulator's folder made when missing); empty, with the reason in
  // `error`, when no folder will do.
  static std::string DefaultPath(std::string* error = nullptr);

  enum class Result { kHeld, kBusy, kCancelled, kUnusable };
  // Takes the lock for the calling thread, again when it holds it already.
  // Waits up to the wait limit; `cancel` is asked while waiting.
  Result Acquire(const std::function<bool()>& cancel = {});
  void Release();

  // Who holds the lock ("quorvanectl, process 42 of user alice"); empty when
  // the system does not show it.
  std::string Holder() const;
  // Why the last Acquire found the lock kUnusable.
  std::string problem() const;
  const std::string& path() const { return path_; }
  std::chrono::milliseconds waitLimit() const { return waitLimit_; }

 private:
  // The lock file, made when missing; false with problem_ set.
  bool OpenFile();
  // Whether the open file is still the one the path names.
  bool IsInPlace() const;
  void CloseFile();
  // Gives up the calling thread's claim when it could not take the file.
  void Abandon();

  std::string path_;
  std::chrono::milliseconds waitLimit_;
  // Which thread of the process holds (or is taking) the lock, and how often.
  // Not a timed mutex: its timed waits go through pthread_mutex_clocklock,
  // which ThreadSanitizer does not see, so every hand-over looked unordered.
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;  // guarded by mutex_; none while free
  int depth_ = 0;          // guarded by mutex_
  int fd_ = -1;            // the owner's alone
  std::string problem_;    // guarded by mutex_
};

}  // namespace device
