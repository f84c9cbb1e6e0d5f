// A full disk on demand: a tiny tmpfs mounted over a folder of the test's
// own. Mounting needs root; without it the test that asks is skipped.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class SmallDisk {
 public:
  // `bytes`: the file system's size, rounded up to whole pages by the kernel.
  SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace testsupport
