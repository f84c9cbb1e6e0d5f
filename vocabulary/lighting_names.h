// The names of the lighting panel's choices, as the window shows them and as
// the command line and every later interface take them: effects by their
// captions (English for output, any language or the number for input),
// polling rates in Hz, colour layouts numbered 1..10 or by name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "lighting/lighting_record.h"
#include "lighting/user_lighting_file.h"
#include "vocabulary/name_match.h"

namespace vocabulary {

// The effects that have captions (the effect table and 19).
inline constexpr int kLastNamedEffect = 20;

// The effect's English caption; "Effect N" when it has none.
std::string EffectNameOf(int id);
// An effect id by its number (1..255), its English caption or its caption
// in the current language. Whether the keyboard has it is the caller's
// question.
NameLookup FindEffect(std::string_view text);

// "1000 Hz" for index 0, ...
std::string PollingRateName(int index);
// The report-rate index of a polling rate written "1000", "1000Hz" or
// "1000 Hz"; none for a rate the keyboard does not offer.
std::optional<int> ReportRateOfHz(std::string_view text);
// "1000, 500, 250 or 125".
std::string PollingRateChoices();

// Colour choice 0..3 of effect 17 by name.
inline constexpr std::array<const char*, lighting::kMaxColourChoice + 1> kColourChoiceNames = {
    "red", "yellow", "green", "blue"};
std::optional<int> FindColourChoice(std::string_view text);

// Colour layouts as the layout list shows them: numbered 1..10.
inline constexpr int LayoutNumber(int position) {
  return position + 1;
}
// The position 0..9 of a layout given by its number 1..10, or by its name
// (the first layout of that name, case ignored); a number outside 1..10
// finds none.
NameLookup FindLayout(std::string_view text,
                      const std::array<std::string, lighting::kUserLayouts>& names);

}  // namespace vocabulary
