// quorvanectl doctor on the keyboard lock: which file every program takes,
// why there when it is not in the shared lock folder, and who holds it.
#pragma once

#include <vector>

#include "cli/doctor.h"

namespace cli {

// The findings on the lock (topic "lock"); `lock` gets the same for --json.
// Looks without holding the lock and without making its file.
std::vector<Finding> CheckKeyboardLock(const device::LockFolders& folders, DoctorLock* lock);

}  // namespace cli
