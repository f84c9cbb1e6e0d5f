/*
 * Sends a list of commands between ConfigBegin and ConfigEnd while a KeyboardSequence holds the
 * keyboard. When allowed, the whole bracket is repeated once. SendOnce closes every bracket it may
 * have opened, and WriteBracket merges the maybePartial flags of the two attempts.
 */
#include "device/config_bracket.h"

#include "device/keyboard_commands.h"
#include "device/keyboard_sequence.h"
#include "device/result_codes.h"

namespace device {
namespace {

BracketResult SendOnce(DeviceLink& link, std::span<const BracketCommand> commands) {
  BracketResult outcome;
  outcome.result = ConfigBegin(link);
  // A keyboard that did not answer may still have opened its bracket.
  bool sent = outcome.result != kResultNoDevice;
  if (outcome.ok()) {
    for (const BracketCommand& command : commands) {
      if (link.Stopping() == StopRequest::kNow) {
        outcome.result = kResultInterrupted;
        break;
      }
      // Set before the command runs, because a command that fails may already have changed the
      // keyboard.
      outcome.maybePartial = true;
      outcome.result = command();
      if (!outcome.ok()) break;
    }
  }
  if (sent) {
    const int end = ConfigEnd(link);
    // The end's result counts only when everything before it succeeded, so the first failure is
    // the one kept.
    if (outcome.ok()) outcome.result = end;
  }
  return outcome;
}

}  // namespace

BracketResult WriteBracket(DeviceLink& link, std::span<const BracketCommand> commands, bool retry) {
  if (link.Stopping() != StopRequest::kNone) return {kResultInterrupted, false};
  KeyboardSequence sequence(link);
  if (!sequence.held()) return {sequence.result(), false};
  BracketResult outcome = SendOnce(link, commands);
  // No retry follows a success, a disabled retry, an interruption, a request to stop now, or a
  // device count of zero or less.
  if (outcome.ok() || !retry || outcome.result == kResultInterrupted ||
      link.Stopping() == StopRequest::kNow || link.DeviceCount() <= 0)
    return outcome;
  const bool partialBefore = outcome.maybePartial;
  outcome = SendOnce(link, commands);
  outcome.maybePartial = outcome.maybePartial || partialBefore;
  // A successful second attempt wrote the whole bracket, so no partial change remains.
  if (outcome.ok()) outcome.maybePartial = false;
  return outcome;
}

}  // namespace device
