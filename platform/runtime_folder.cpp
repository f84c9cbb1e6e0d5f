/*
 * Chooses and creates a per-user folder for lock files and sockets, and returns it only after
 * checking that it is a real directory owned by this user with no group or other permissions.
 */
#include "platform/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string RuntimeFolder(std::string* error) {
  std::string base = "/tmp/quorvane-" + std::to_string(getuid());
  // The session's runtime folder when there is one; it is never made here.
  struct stat runtimeInfo;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/' &&
                                                            stat(runtime, &runtimeInfo) == 0 &&
                                                            S_ISDIR(runtimeInfo.st_mode))
    base = std::string(runtime) + "/quorvane";
  // An existing path is accepted here and judged by the checks below.
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error != nullptr) *error = "cannot create " + base + ": " + std::strerror(errno);
    return {};
  }
  struct stat info;
  // lstat does not follow a symlink, so a link at the path fails S_ISDIR; mode 0700 passes the 077
  // mask, while 0755 leaves 055 and is refused.
  if (lstat(base.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    if (error != nullptr) *error = base + " is not a private folder of this user";
    return {};
  }
  return base;
}

}  // namespace platform
