/*
 * Reports on the keyboard lock for the doctor command. ChooseLockPlace picks the lock file's path.
 * Inspect looks at that file without creating it or keeping a lock. CheckKeyboardLock turns the
 * result into findings under the topic "lock" and fills the DoctorLock record with the path, a
 * state of "free", "held" or "unusable", and any holder. A held lock is found first through
 * FindLockHolder and otherwise by a non-blocking shared flock attempt. An unusable file gives a
 * problem finding that carries a removal command.
 */
#include "cli/doctor_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/lock_holder.h"

namespace cli {
namespace {

// kAbsent means the file does not exist yet, which CheckKeyboardLock still reports as free; every
// path that returns kUnusable also writes a reason into detail.
enum class FileState { kAbsent, kFree, kHeld, kUnusable };

// What the lock file is like; `detail` gets the holder of a held lock and the
// reason an unusable one cannot be taken.
FileState Inspect(const std::string& path, std::string* detail) {
  struct stat info;
  // lstat does not follow a symbolic link, so a link at the path is reported as not a regular file
  // instead of being followed to its target.
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return FileState::kAbsent;
    *detail = std::strerror(errno);
    return FileState::kUnusable;
  }
  if (!S_ISREG(info.st_mode)) {
    *detail = "it is not a regular file";
    return FileState::kUnusable;
  }
  // As the programs open it.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *detail = errno == EACCES ? "this user may not read it" : std::strerror(errno);
    return FileState::kUnusable;
  }
  FileState state = FileState::kFree;
  // The holder lookup comes first so that a known holder gets a description; the flock probe then
  // catches holders that lookup cannot see, leaving detail empty.
  if (const std::optional<device::LockHolder> holder = device::FindLockHolder(path)) {
    *detail = device::DescribeLockHolder(*holder);
    state = FileState::kHeld;
  } else if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
    // Free. A program taking it just now retries a moment later.
    flock(fd, LOCK_UN);
  } else if (errno == EWOULDBLOCK) {
    // Held by a process this system does not show.
    state = FileState::kHeld;
  }
  // The probe's shared lock, if taken, was released above, so closing the descriptor leaves no
  // lock behind.
  close(fd);
  return state;
}

}  // namespace

std::vector<Finding> CheckKeyboardLock(const device::LockFolders& folders, DoctorLock* lock) {
  std::vector<Finding> findings;
  const device::LockPlace place = device::ChooseLockPlace(folders);
  lock->path = place.path;
  // An empty path means no folder qualified; place.problem says why, and the check stops there
  // with the lock marked unusable.
  if (place.path.empty()) {
    lock->state = "unusable";
    findings.push_back({"lock",
                        FindingStatus::kProblem,
                        "programs cannot be kept off the keyboard: no folder will do for its "
                        "lock: " +
                            place.problem,
                        {}});
    return findings;
  }
  // A problem alongside a usable path means the chosen folder has a drawback, so it is only a note
  // and the file is still inspected.
  if (!place.problem.empty())
    findings.push_back({"lock",
                        FindingStatus::kNote,
                        place.problem + ": programs in other sessions may not see it",
                        {}});

  const std::string name =
      (place.simulated ? "the simulated keyboards' lock " : "the keyboard lock ") + place.path;
  std::string detail;
  switch (Inspect(place.path, &detail)) {
    case FileState::kAbsent:
      lock->state = "free";
      findings.push_back({"lock",
                          FindingStatus::kOk,
                          name + " is free (made when a program first uses the keyboard)",
                          {}});
      break;
    case FileState::kFree:
      lock->state = "free";
      findings.push_back({"lock", FindingStatus::kOk, name + " is free", {}});
      break;
    case FileState::kHeld:
      lock->state = "held";
      // detail is empty when only the flock probe found the lock held, so the message falls back
      // to naming an unseen process.
      lock->holder = detail;
      findings.push_back(
          {"lock",
           FindingStatus::kNote,
           name + " is held by " +
               (detail.empty() ? "a process this system does not show (in another container?)"
                               : detail) +
               ": other programs wait until it has finished",
           {}});
      break;
    case FileState::kUnusable:
      lock->state = "unusable";
      // The suggested command uses sudo for the real keyboard's lock but not for the simulated
      // one, and the path is shell-quoted so it can be pasted as is.
      findings.push_back({"lock",
                          FindingStatus::kProblem,
                          name + " cannot be used (" + detail +
                              "), so programs cannot keep each other off the keyboard: remove it",
                          {(place.simulated ? "rm " : "sudo rm ") + ShellQuote(place.path)}});
      break;
  }
  return findings;
}

}  // namespace cli
