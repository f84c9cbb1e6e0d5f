/*
 * Finds the process holding an flock on a file. It matches the file's inode (and, where it agrees,
 * its device) against the lines of /proc/locks. It then reads that process's program name from its
 * comm file and the user from the owner of its /proc/<pid> folder.
 */
#include "device/lock_holder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace device {
namespace {

struct LockLine {
  long pid = 0;
  unsigned major = 0;
  unsigned minor = 0;
  unsigned long inode = 0;
};

// "1: FLOCK  ADVISORY  WRITE 42 fe:00:10952858 0 EOF"; none for waiters
// ("1: -> FLOCK ...") and for other kinds of locks.
std::optional<LockLine> ParseLockLine(const std::string& line) {
  std::istringstream words(line);
  std::string number, kind, mode, access, device;
  LockLine parsed;
  // Waiter lines fail here too, because their second word is "->".
  if (!(words >> number >> kind) || kind != "FLOCK") return std::nullopt;
  if (!(words >> mode >> access >> parsed.pid >> device) || parsed.pid <= 0) return std::nullopt;
  char end = 0;
  // A fourth conversion would mean text after the inode, so only exactly three is accepted;
  // "fe:00:10952858" gives major 0xfe, minor 0 and inode 10952858.
  if (std::sscanf(device.c_str(), "%x:%x:%lu%c", &parsed.major, &parsed.minor, &parsed.inode,
                  &end) != 3)
    return std::nullopt;
  return parsed;
}

std::string UserName(uid_t uid) {
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> buffer(4096);
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return entry.pw_name;
  // When the lookup fails or finds no entry, the numeric id stands in for the name.
  return std::to_string(uid);
}

}  // namespace

std::optional<LockHolder> FindLockHolder(const std::string& path, const std::string& proc) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return std::nullopt;
  std::ifstream locks(proc + "/locks");
  std::optional<LockLine> holder;
  // Counts lines that match only by inode; an exact device match sets it to 1, so the check below
  // accepts that line.
  int sameInode = 0;
  for (std::string line; std::getline(locks, line);) {
    const std::optional<LockLine> lock = ParseLockLine(line);
    if (!lock || lock->inode != file.st_ino) continue;
    if (lock->major == major(file.st_dev) && lock->minor == minor(file.st_dev)) {
      holder = lock;
      sameInode = 1;
      break;
    }
    // Some file systems (btrfs subvolumes, overlays) show stat() another
    // device than the kernel lists: the inode alone will do when it is the
    // only one.
    if (++sameInode == 1) holder = lock;
  }
  // Two or more matches by inode alone are ambiguous, so no holder is reported.
  if (!holder || sameInode != 1) return std::nullopt;

  LockHolder found;
  found.pid = holder->pid;
  const std::string folder = proc + "/" + std::to_string(holder->pid);
  std::ifstream comm(folder + "/comm");
  // A comm file that is missing or unreadable leaves the program name empty.
  std::getline(comm, found.program);
  // A /proc/<pid> folder belongs to its process's user; when stat fails, the user stays empty.
  if (struct stat info; stat(folder.c_str(), &info) == 0) found.user = UserName(info.st_uid);
  return found;
}

std::string DescribeLockHolder(const LockHolder& holder) {
  std::string text = (holder.program.empty() ? std::string("a program") : holder.program) +
                     ", process " + std::to_string(holder.pid);
  if (!holder.user.empty()) text += " of user " + holder.user;
  return text;
}

}  // namespace device
