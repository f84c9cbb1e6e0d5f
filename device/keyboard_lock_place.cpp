/*
 * Picks the path of the keyboard lock file by looking at candidate folders, never creating
 * anything. DefaultLockFolders gathers the shared folders, the simulator's folder (and whether the
 * environment chose it) and the runtime folder. ChooseLockPlace then takes the simulator's folder,
 * else the first shared folder that SharedFolderProblem accepts, else the runtime folder. Each
 * shared folder it skips adds its reason to the problem text, so the caller can tell why the lock
 * is not where it is expected.
 */
#include "device/keyboard_lock_place.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/device_units.h"
#include "platform/runtime_folder.h"
#include "service/sim_watch_dir.h"

namespace device {
namespace {

// Empty when every user may take a lock file in `folder` and nobody but root
// (or this user) can swap it for another file under a holder's feet.
std::string SharedFolderProblem(const std::string& folder) {
  struct stat info;
  // stat follows a symbolic link, so a linked folder is judged by its target.
  if (stat(folder.c_str(), &info) != 0)
    return errno == ENOENT ? folder + " is missing"
                           : folder + " cannot be used (" + std::strerror(errno) + ")";
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  // The owner of a folder may delete any file in it even when it is sticky, so another non-root
  // owner could swap the lock file.
  if (info.st_uid != 0 && info.st_uid != geteuid())
    return folder + " belongs to another user, who could replace the lock file";
  if ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0)
    return "anyone may replace the files in " + folder + " (it is writable by all, not sticky)";
  const std::string path = folder + "/" + LockFileName();
  struct stat file;
  // lstat, so a symbolic link at the lock path counts as not regular and the folder is refused.
  if (lstat(path.c_str(), &file) == 0) {
    if (!S_ISREG(file.st_mode)) return path + " is not a regular file";
    // An existing file is only ever opened read-only, so read access is enough; the right to
    // create files is checked only when the file is missing.
    if (access(path.c_str(), R_OK) != 0) return "this user may not read " + path;
    return {};
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "this user may not create files in " + folder;
  return {};
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  // The separator goes only between parts: {"a", "b"} gives "a; b", and an empty list gives "".
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace

std::string LockFileName() {
  char name[32];
  // Each id is padded to four lowercase hex digits; the name always fits in 32 bytes.
  std::snprintf(name, sizeof name, "quorvane-%04x-%04x.lock", kVendorId, kProductId);
  return name;
}

bool HoldsSimulatedKeyboard(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  // Every name starting with a dot is skipped, "." and ".." included; stat follows links, so a
  // linked device file also counts.
  while (const dirent* entry = readdir(dir)) {
    struct stat info;
    if (entry->d_name[0] != '.' &&
        stat((folder + "/" + entry->d_name + "/device").c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

LockFolders DefaultLockFolders() {
  LockFolders folders;
  folders.shared = {"/run/lock", "/tmp"};
  folders.simulator = corvial::ResolveSimWatchDir();
  const char* chosen = std::getenv("CORVIAL_SIM_DIR");
  // A variable that is set but empty counts as unset.
  folders.simulatorChosen = chosen != nullptr && *chosen != '\0';
  folders.runtime = platform::RuntimeFolder();
  return folders;
}

LockPlace ChooseLockPlace(const LockFolders& folders) {
  LockPlace place;
  // The simulator's folder gets none of the ownership checks the shared folders get, and no
  // problem text.
  if (!folders.simulator.empty() &&
      (folders.simulatorChosen || HoldsSimulatedKeyboard(folders.simulator))) {
    place.path = folders.simulator + "/" + LockFileName();
    place.simulated = true;
    return place;
  }
  std::vector<std::string> problems;
  // This reason keeps the runtime-folder message below from starting with a bare separator.
  if (folders.shared.empty()) problems.push_back("there is no shared lock folder");
  for (const std::string& folder : folders.shared) {
    if (std::string problem = SharedFolderProblem(folder); !problem.empty()) {
      problems.push_back(std::move(problem));
      continue;
    }
    place.path = folder + "/" + LockFileName();
    // The problem is set only when an earlier folder was skipped; a usable first folder leaves it
    // empty.
    if (!problems.empty())
      place.problem = Joined(problems) + ", so the keyboard lock is in " + folder;
    return place;
  }
  // The path stays empty here, which callers read as no usable folder.
  if (folders.runtime.empty()) {
    place.problem = Joined(problems) + ", and there is no runtime folder";
    return place;
  }
  place.path = folders.runtime + "/" + LockFileName();
  place.problem = Joined(problems) + ", so the keyboard lock is in " + folders.runtime +
                  ", where it keeps apart only the programs that share that folder";
  return place;
}

}  // namespace device
