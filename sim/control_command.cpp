/*
 * Turns one line of the simulator's control protocol into a ControlCommand, or sets `*error` to a
 * one-line message and returns nothing. The line is split into blank-separated words, the first
 * word picks the command, and each form checks its exact number of words before parsing its
 * arguments. Counts are decimal from 0 to kMaxCount, latencies are milliseconds turned into whole
 * microseconds, and event codes are a name or at most four hex digits. "after" parses the rest of
 * its own line again and accepts only deferrable commands, while "load" keeps the rest of the line
 * as its path.
 */
#include "sim/control_command.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sim/sim_keyboard.h"

namespace sim {
namespace {

// Long enough for any test, short enough that microseconds fit an int.
constexpr double kMaxLatencyMs = 60000;
constexpr int kMaxCount = 1000000;

// Blanks are space, tab and CR, and a run of them makes no empty word, so "drop  3\r" gives "drop"
// and "3". The words are views into `line`, which From depends on.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Accepted only when from_chars uses the whole text, so "", "12x", a leading '+' and a value out
// of T's range all give nullopt.
template <typename T>
std::optional<T> ParseInteger(std::string_view text, int base) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<int> ParseCount(std::string_view text) {
  auto value = ParseInteger<int>(text, 10);
  if (!value || *value < 0 || *value > kMaxCount) return std::nullopt;
  return value;
}

// The text from `word` to the end of the line, trailing blanks dropped.
std::string_view From(std::string_view line, std::string_view word) {
  // The word's offset within the line is found by pointer difference, so `word` must be a view
  // into `line`, as Words returns.
  std::string_view rest = line.substr(static_cast<size_t>(word.data() - line.data()));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) {
    rest.remove_suffix(1);
  }
  return rest;
}

// Commands that make sense at the instant a request arrives.
bool Deferrable(ControlCommand::Kind kind) {
  using Kind = ControlCommand::Kind;
  switch (kind) {
    case Kind::kDrop:
    case Kind::kWrong:
    case Kind::kErrorStatus:
    case Kind::kLatency:
    case Kind::kUnplug:
    case Kind::kUnplugAfter:
    case Kind::kRefuseBoot:
    case Kind::kEvent:
    case Kind::kClearFaults:
      return true;
    default:
      return false;
  }
}

// Names are checked first. The "0x" prefix is dropped only when something follows it, so a bare
// "0x" fails as hex. More than four digits are refused before parsing: "00001" fails even though
// its value fits.
std::optional<uint16_t> ParseEventCode(std::string_view text) {
  if (text == "bank") return kEventBankKey;
  if (text == "lighting") return kEventLightingChanged;
  if (text == "activity-on") return kEventActivityOn;
  if (text == "activity-off") return kEventActivityOff;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.size() > 4) return std::nullopt;
  return ParseInteger<uint16_t>(text, 16);
}

// strtod needs a NUL-terminated string, hence the copy. Trailing text, NaN, infinity and negatives
// are refused. "2.5" gives 2500 microseconds, and the 60000 ms cap keeps the result at or below
// 60,000,000, which fits an int.
std::optional<int> ParseLatencyUs(std::string_view text) {
  std::string copy(text);
  char* end = nullptr;
  double ms = std::strtod(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(ms) || ms < 0 ||
      ms > kMaxLatencyMs) {
    return std::nullopt;
  }
  // Rounds to the nearest microsecond, so "0.0004" gives 0.
  return static_cast<int>(std::lround(ms * 1000));
}

}  // namespace

// `error` must not be null, because every failure writes to it. "after" recurses through this
// function.
std::optional<ControlCommand> ParseControlCommand(std::string_view line, std::string* error) {
  using Kind = ControlCommand::Kind;
  auto words = Words(line);
  if (words.empty()) {
    *error = "empty command";
    return std::nullopt;
  }
  std::string_view name = words[0];
  ControlCommand command;
  // Too many words fail just like too few, and the usage text becomes the error.
  auto expect = [&](size_t arguments, std::string_view usage) {
    if (words.size() == arguments + 1) return true;
    *error = "usage: " + std::string(usage);
    return false;
  };
  // Shared by every "NAME N" form: exactly one argument, and it must be a valid count.
  auto counted = [&](Kind kind, std::string_view usage) -> std::optional<ControlCommand> {
    if (!expect(1, usage)) return std::nullopt;
    auto count = ParseCount(words[1]);
    if (!count) {
      *error = "bad count '" + std::string(words[1]) + "'";
      return std::nullopt;
    }
    command.kind = kind;
    command.count = *count;
    return command;
  };
  struct Simple {
    std::string_view name;
    Kind kind;
  };
  // Commands that take no argument: "plug x" fails with "usage: plug".
  static constexpr Simple kSimple[] = {
      {"plug", Kind::kPlug}, {"unplug", Kind::kUnplug}, {"clear-faults", Kind::kClearFaults},
      {"dump", Kind::kDump}, {"stats", Kind::kStats},   {"config", Kind::kConfig},
      {"quit", Kind::kQuit},
  };
  for (const auto& simple : kSimple) {
    if (name != simple.name) continue;
    if (!expect(0, simple.name)) return std::nullopt;
    command.kind = simple.kind;
    return command;
  }
  if (name == "drop") return counted(Kind::kDrop, "drop N");
  if (name == "wrong") return counted(Kind::kWrong, "wrong N");
  if (name == "unplug-after") return counted(Kind::kUnplugAfter, "unplug-after N");
  if (name == "refuse-boot") return counted(Kind::kRefuseBoot, "refuse-boot N");
  if (name == "event") {
    if (!expect(1, "event bank|lighting|activity-on|activity-off|0xCODE")) return std::nullopt;
    auto code = ParseEventCode(words[1]);
    if (!code) {
      *error = "bad event '" + std::string(words[1]) + "'";
      return std::nullopt;
    }
    command.kind = Kind::kEvent;
    command.code = *code;
    return command;
  }
  // Only the lowercase words "ff" and "fe" are accepted, so "FF" is refused. They become status
  // 0xFF or 0xFE.
  if (name == "status") {
    if (!expect(2, "status ff|fe N")) return std::nullopt;
    if (words[1] != "ff" && words[1] != "fe") {
      *error = "status must be ff or fe";
      return std::nullopt;
    }
    auto count = ParseCount(words[2]);
    if (!count) {
      *error = "bad count '" + std::string(words[2]) + "'";
      return std::nullopt;
    }
    command.kind = Kind::kErrorStatus;
    command.status = words[1] == "ff" ? 0xFF : 0xFE;
    command.count = *count;
    return command;
  }
  if (name == "latency") {
    if (!expect(1, "latency MS")) return std::nullopt;
    auto us = ParseLatencyUs(words[1]);
    if (!us) {
      *error = "bad latency '" + std::string(words[1]) + "'";
      return std::nullopt;
    }
    command.kind = Kind::kLatency;
    command.latencyUs = *us;
    return command;
  }
  if (name == "after") {
    if (words.size() < 3) {
      *error = "usage: after N COMMAND";
      return std::nullopt;
    }
    auto count = ParseCount(words[1]);
    // 0 is refused because 1 already means the next request.
    if (!count || *count == 0) {
      *error = "bad count '" + std::string(words[1]) + "'";
      return std::nullopt;
    }
    // The deferred command is parsed from its own name to the end of the line, so its own checks
    // apply: "after 2 drop 5" defers "drop 5". An error from it is passed on unchanged.
    auto deferred = ParseControlCommand(From(line, words[2]), error);
    if (!deferred) return std::nullopt;
    // "after" is not deferrable, so "after 1 after 2 drop 1" is refused.
    if (!Deferrable(deferred->kind)) {
      *error = "after cannot run '" + std::string(words[2]) + "'";
      return std::nullopt;
    }
    command.kind = Kind::kAfter;
    command.count = *count;
    // A pointer to const, so copies of the command share one deferred command.
    command.deferred = std::make_shared<const ControlCommand>(std::move(*deferred));
    return command;
  }
  if (name == "load") {
    if (words.size() < 2) {
      *error = "usage: load PATH";
      return std::nullopt;
    }
    // The rest of the line, so a path may hold blanks.
    command.kind = Kind::kLoad;
    // Inner blanks are kept and trailing blanks dropped.
    command.path = From(line, words[1]);
    return command;
  }
  *error = "unknown command '" + std::string(name) + "'";
  return std::nullopt;
}

}  // namespace sim
