// Writing to the keyboard: one configuration bracket (ConfigBegin, the
// commands, ConfigEnd) with the keyboard held throughout. Every command's
// result counts; the first failure ends the commands, the bracket is still
// closed, and the whole bracket is sent once more when the keyboard is still
// there, since a bracket cut short can leave the keyboard half-written.
#pragma once

#include <functional>
#include <span>

#include "device/device_link.h"

namespace device {

// One command of a bracket; returns a result code.
using BracketCommand = std::function<int()>;

struct BracketResult {
  // 1 when every command of the last attempt succeeded, else its first
  // failure.
  int result = 0;
  // Some command may have changed the keyboard before the failure: it may
  // hold part of the change.
  bool maybePartial = false;
  bool ok() const { return result == 1; }
};

// Runs the commands in a bracket. Nothing is sent when the program is being
// stopped before it starts (-302); a stop request in the middle lets the
// bracket finish, or, when it asks to stop now, skips the remaining commands
// and closes the bracket. `retry` false sends it once only.
BracketResult WriteBracket(DeviceLink& link, std::span<const BracketCommand> commands,
                           bool retry = true);

}  // namespace device
