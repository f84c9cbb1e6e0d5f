// The tray program's command line: "/Kill" closes the running program,
// "/Start" starts into the tray without the window and without the firmware
// check; both in any case, and as --kill and --start as Linux users write
// them. --help and --version answer and end; --screenshot FILE saves the
// opened window and ends. Anything else is ignored (Qt takes its own
// options first).
#pragma once

#include <string>
#include <vector>

namespace app {

struct StartOptions {
  bool kill = false;
  bool start = false;
  bool help = false;
  bool version = false;
  // --screenshot FILE: once the window has opened on the keyboard and read
  // it, save a picture of it to FILE and end (for the demo and the README).
  std::string screenshot;
};

StartOptions ParseStartOptions(const std::vector<std::string>& arguments);

// What --help prints.
std::string StartUsage();

}  // namespace app
