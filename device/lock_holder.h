// Who holds an flock on a file, as the kernel tells in /proc/locks. The
// keyboard lock is opened read-only by every user, so its holder cannot
// write its name into it; the kernel knows the holder's process, and
// /proc/<pid> its program and user. A holder in another pid namespace (a
// container) is not shown.
#pragma once

#include <optional>
#include <string>

namespace device {

struct LockHolder {
  long pid = 0;
  std::string program;  // its short name (comm); empty when not shown
  std::string user;     // its user's name, else the number; empty when unknown
};

// The process holding an flock on `path`; none when no lock on it is shown.
// `proc`: where the proc file system is mounted.
std::optional<LockHolder> FindLockHolder(const std::string& path,
                                         const std::string& proc = "/proc");

// "quorvanectl, process 42 of user alice".
std::string DescribeLockHolder(const LockHolder& holder);

}  // namespace device
