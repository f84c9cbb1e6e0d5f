// Where the keyboard lock lives. Every program that may talk to a keyboard
// must find the same file, whoever runs it and in whichever session, so a
// real keyboard's lock is in the machine's shared lock folder, not in a
// user's runtime folder. A simulated keyboard exists only in the folder its
// simulator plugs it into, so its lock lives there, beside it:
//
//   - the simulator's folder when CORVIAL_SIM_DIR names it (a developer or a
//     test chose the simulator), or when it holds a simulated keyboard (the
//     service lists simulated keyboards first, so the first keyboard is one);
//   - the first usable shared folder otherwise: /run/lock, then /tmp;
//   - the user's runtime folder when no shared folder will do, which keeps
//     apart only the programs that share that folder.
#pragma once

#include <string>
#include <vector>

namespace device {

struct LockFolders {
  // In the order of preference.
  std::vector<std::string> shared;
  // Where simulated keyboards appear, and whether it was chosen explicitly.
  std::string simulator;
  bool simulatorChosen = false;
  // The last resort; empty when there is none.
  std::string runtime;
};

// The real system's folders, as the device service sees the simulator's.
LockFolders DefaultLockFolders();

struct LockPlace {
  std::string path;  // empty when no folder will do
  bool simulated = false;
  // Why the lock is not in the first shared folder, or why there is none;
  // empty when all is well.
  std::string problem;
};

// Chooses by the rule above; looks, never creates.
LockPlace ChooseLockPlace(const LockFolders& folders);

// "quorvane-0c45-5004.lock": one lock per kind of keyboard.
std::string LockFileName();

// True when `folder` holds a simulated keyboard: a folder (not hidden) with
// a `device` file, as the service finds them.
bool HoldsSimulatedKeyboard(const std::string& folder);

}  // namespace device
