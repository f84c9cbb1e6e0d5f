// The simulator's control protocol: one command per line, answered by one
// line, "ok", "ok <payload>" or "error <message>".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct ControlCommand {
  enum class Kind {
    kPlug,
    kUnplug,
    kEvent,        // code
    kDrop,         // count
    kWrong,        // count
    kErrorStatus,  // status, count
    kLatency,      // latencyUs
    kUnplugAfter,  // count
    kRefuseBoot,   // count
    kClearFaults,
    kDump,
    kStats,
    kConfig,  // whether the configuration bracket is open
    kQuit,
    kAfter,  // count (the request it waits for, 1 = the next), deferred
    kLoad,   // path
  };
  Kind kind = Kind::kPlug;
  int count = 0;
  uint8_t status = 0;
  uint16_t code = 0;
  int latencyUs = 0;
  std::string path;
  // What `after` runs once its request arrives: one of the fault, unplug and
  // event commands.
  std::shared_ptr<const ControlCommand> deferred;
};

std::optional<ControlCommand> ParseControlCommand(std::string_view line, std::string* error);

}  // namespace sim
