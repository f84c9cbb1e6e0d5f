/*
 * Converts between a line-based text form of macro events and a vector of MacroAction. Parsing
 * keeps a running pause that is attached to the previous event when the next event arrives or the
 * input ends. The first bad line discards every parsed action and leaves a line-numbered error
 * instead. Formatting writes one press or release line per event, followed by a wait line when
 * that event's delay is non-zero.
 */
#include "cli/macro_text.h"

#include <cerrno>
#include <cstdlib>

#include "model/key_assignment.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "vocabulary/key_names.h"

namespace cli {
namespace {

// Carriage returns are stripped too, so CRLF text parses the same as LF text.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A decimal number that fits; none for anything else.
bool ParseNumber(std::string_view text, long long* number) {
  // At most 18 characters keeps the value inside long long. The digit check then rejects the
  // leading blanks and '+' that strtoll would otherwise accept, while a leading '-' passes and is
  // left to the caller.
  if (text.empty() || text.size() > 18) return false;
  const std::string digits(text);
  char* end = nullptr;
  errno = 0;
  *number = std::strtoll(digits.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && digits.find_first_of(" \t+") == std::string::npos;
}

std::string DelayTooLong() {
  return settings::FormatWithInteger(settings::Text("MACRO_ACTION_ERR_DELAY_MAX"),
                                     model::kMaxTypedDelay);
}

}  // namespace

ParsedMacro ParseMacroText(std::string_view text) {
  ParsedMacro parsed;
  // The pause typed after the last event so far, before rounding.
  long long pending = 0;
  int lineNumber = 0;
  // Returns a copy of parsed with its actions cleared, so the caller gets either every event or
  // none. lineNumber also counts blank lines and comment lines, so the reported number matches the
  // text.
  auto fail = [&parsed, &lineNumber](const std::string& problem) {
    parsed.actions.clear();
    parsed.error = "line " + std::to_string(lineNumber) + ": " + problem;
    return parsed;
  };
  // Rounds the summed pause once and stores it on the event before it, rather than rounding each
  // wait separately. With no event yet it only resets the sum.
  auto settlePause = [&parsed, &pending] {
    if (!parsed.actions.empty())
      parsed.actions.back().delay = model::RoundTypedDelay(pending).milliseconds;
    pending = 0;
  };

  while (!text.empty()) {
    ++lineNumber;
    const auto newline = text.find('\n');
    const std::string_view line = Trim(text.substr(0, newline));
    // A last line without '\n' empties the text and ends the loop.
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (line.empty() || line.front() == '#') continue;

    const auto space = line.find_first_of(" \t");
    // The verb is case-folded, so "Press" is accepted, while the argument keeps its inner spaces,
    // as in "Left Shift".
    const std::string verb = vocabulary::FoldCase(line.substr(0, space));
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space));
    if (verb == "wait") {
      long long milliseconds = 0;
      if (!ParseNumber(argument, &milliseconds))
        return fail("'wait' takes a number of milliseconds");
      // A wait placed before any event has no event to hold its pause.
      if (parsed.actions.empty()) return fail("a wait must follow a press or a release");
      // The second test catches consecutive waits that each fit within kMaxTypedDelay but whose
      // sum does not.
      if (milliseconds < 0 || milliseconds > static_cast<long long>(model::kMaxTypedDelay) ||
          pending + milliseconds > static_cast<long long>(model::kMaxTypedDelay))
        return fail(DelayTooLong());
      pending += milliseconds;
      continue;
    }
    if (verb != "press" && verb != "release")
      return fail("expected 'press KEY', 'release KEY' or 'wait MS', not '" + std::string(line) +
                  "'");
    if (argument.empty()) return fail("'" + verb + "' needs a key");
    const vocabulary::NameLookup key = vocabulary::FindMacroKey(argument);
    if (!key.value)
      return fail(vocabulary::UnknownNameMessage(
          "key", argument, key, "'quorvanectl assign --list' shows the key names"));
    // Checked before anything is appended, so the list never grows past kMaxMacroActions.
    if (parsed.actions.size() >= static_cast<std::size_t>(model::kMaxMacroActions))
      return fail("a macro holds at most " + std::to_string(model::kMaxMacroActions) + " events");
    // The pause gathered since the previous event belongs to that event, so it is settled before
    // the new event is appended with delay 0.
    settlePause();
    parsed.actions.push_back({0, static_cast<model::KeyCode>(*key.value),
                              static_cast<uint16_t>(verb == "release" ? 1 : 0)});
  }
  // A trailing wait is settled onto the last event.
  settlePause();
  return parsed;
}

std::string FormatMacroText(const std::vector<model::MacroAction>& actions) {
  std::string text;
  for (const model::MacroAction& action : actions) {
    text += action.release == 1 ? "release " : "press ";
    text += vocabulary::KeyNameOf(action.code) + "\n";
    // An event whose delay is zero gets no wait line.
    if (action.delay != 0) text += "wait " + std::to_string(action.delay) + "\n";
  }
  return text;
}

}  // namespace cli
