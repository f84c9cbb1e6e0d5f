/*
 * Turns the lighting panel's choices into names and back: effect ids to captions, effect names or
 * numbers to ids, polling-rate indices to Hz text, and colour-choice and layout names to indices.
 * Effect lookups use a NameList that Names builds lazily and caches for one language index, so a
 * language change takes effect on the next lookup.
 */
#include "vocabulary/lighting_names.h"

#include <climits>
#include <memory>
#include <mutex>

#include "lighting/lighting_effects.h"
#include "settings/language_table.h"

namespace vocabulary {
namespace {

// A missing caption comes back empty, so callers only need to test empty().
std::string Caption(int id, int language) {
  std::string name = lighting::EffectName(id, language);
  return name == settings::kMissingText ? std::string() : name;
}

struct EffectNames {
  int language = -1;
  NameList names;
};

// English captions before those of the current language.
std::shared_ptr<const EffectNames> Names() {
  static std::mutex mutex;
  static std::shared_ptr<const EffectNames> names;
  const int language = settings::LanguageIndex();
  std::lock_guard lock(mutex);
  // The cache is reused only while the language index is unchanged; the shared_ptr lets a caller
  // keep reading an older list after another thread replaces it.
  if (names && names->language == language) return names;
  auto made = std::make_shared<EffectNames>();
  made->language = language;
  // Find returns the first exact match, so a language-0 name wins over a local caption spelled the
  // same.
  for (int id = 1; id <= kLastNamedEffect; ++id) made->names.Add(EffectNameOf(id), id);
  for (int id = 1; id <= kLastNamedEffect; ++id)
    if (std::string caption = Caption(id, language); !caption.empty())
      made->names.Add(std::move(caption), id);
  names = made;
  return names;
}

}  // namespace

std::string EffectNameOf(int id) {
  std::string name = Caption(id, 0);
  return name.empty() ? "Effect " + std::to_string(id) : name;
}

NameLookup FindEffect(std::string_view text) {
  // A number is tried before any name, so "18" is id 18, and any value from 1 to 255 passes even
  // beyond the named effects.
  if (const auto number = WholeNumber(text, 1, 255)) return {*number, {}};
  return Names()->names.Find(text);
}

std::string PollingRateName(int index) {
  if (index < 0 || index > lighting::kMaxReportRate) return {};
  return std::to_string(lighting::kPollingRatesHz[static_cast<std::size_t>(index)]) + " Hz";
}

std::optional<int> ReportRateOfHz(std::string_view text) {
  std::string folded = FoldCase(text);
  // Requiring more than two characters keeps a bare "hz" from being cut to nothing; "1000 Hz"
  // folds to "1000 hz", loses "hz" and then one space, leaving "1000".
  if (folded.size() > 2 && folded.compare(folded.size() - 2, 2, "hz") == 0) {
    folded.resize(folded.size() - 2);
    if (!folded.empty() && folded.back() == ' ') folded.pop_back();
  }
  const auto hz = WholeNumber(folded, 1, 100000);
  // Text that is not a number leaves hz empty, so the loop never runs.
  for (int index = 0; hz && index <= lighting::kMaxReportRate; ++index)
    if (lighting::kPollingRatesHz[static_cast<std::size_t>(index)] == *hz) return index;
  return std::nullopt;
}

std::string PollingRateChoices() {
  std::string text;
  for (int index = 0; index <= lighting::kMaxReportRate; ++index)
    text += (index == 0                          ? ""
             : index == lighting::kMaxReportRate ? " or "
                                                 : ", ") +
            std::to_string(lighting::kPollingRatesHz[static_cast<std::size_t>(index)]);
  return text;
}

std::optional<int> FindColourChoice(std::string_view text) {
  const std::string folded = FoldCase(text);
  for (std::size_t k = 0; k < kColourChoiceNames.size(); ++k)
    if (folded == kColourChoiceNames[k]) return static_cast<int>(k);
  return std::nullopt;
}

NameLookup FindLayout(std::string_view text,
                      const std::array<std::string, lighting::kUserLayouts>& names) {
  // A number is a place in the list, never a name: layouts without a name
  // are all called "0".
  if (WholeNumber(text, INT_MIN, INT_MAX)) {
    if (const auto number = WholeNumber(text, 1, lighting::kUserLayouts)) return {*number - 1, {}};
    return {};
  }
  NameList list;
  for (std::size_t n = 0; n < names.size(); ++n) list.Add(names[n], static_cast<int>(n));
  return list.Find(text);
}

}  // namespace vocabulary
