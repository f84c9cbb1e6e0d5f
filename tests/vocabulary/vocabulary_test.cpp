// The one vocabulary: every name means one thing, the captions of every
// language are taken, and numbers read as the window shows them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lighting/lighting_effects.h"
#include "model/button_table.h"
#include "model/key_name.h"
#include "model/key_table.h"
#include "settings/language_table.h"
#include "vocabulary/key_names.h"
#include "vocabulary/lighting_names.h"
#include "vocabulary/profile_numbers.h"

namespace {

using vocabulary::KeyKind;

// The language files beside the program, in the language `current` selects.
class VocabularyTest : public ::testing::Test {
 protected:
  // The table is installed for the fixture's lifetime and removed again, so no later test finds a
  // table inside a destroyed fixture.
  VocabularyTest() { settings::InstallLanguageTable(&languages_); }
  ~VocabularyTest() override { settings::InstallLanguageTable(nullptr); }
  // Only current_ changes; the table asks its callback for the language each time, so there is
  // nothing to reinstall.
  void UseLanguage(int index) { current_ = settings::kLanguageIds[index]; }

 private:
  uint16_t current_ = 0x0409;
  // Declared after current_, so current_ is set before the table's callback can read it.
  settings::LanguageTable languages_{QUORVANE_PROGRAM_DIR, nullptr, [this] { return current_; }};
};

// A linear scan of the key button table.
bool IsKeyButton(model::KeyCode code) {
  for (const model::KeyButton& button : model::KeyButtons())
    if (button.code == code) return true;
  return false;
}

TEST_F(VocabularyTest, EveryEnglishAndEarlierNameMeansOneKey) {
  std::map<std::string, model::KeyCode> meaning;
  // Names are folded to lower case before they are stored; a name seen again passes only when it
  // names the same code, so a key whose earlier name matches its English name is fine, but two
  // keys sharing a name fail.
  auto claim = [&](const std::string& name, model::KeyCode code) {
    const auto [at, fresh] = meaning.emplace(vocabulary::FoldCase(name), code);
    EXPECT_TRUE(fresh || at->second == code) << "'" << name << "' means two keys";
  };
  for (const vocabulary::KeyEntry& key : vocabulary::KeyEntries()) {
    const std::string name = vocabulary::KeyNameOf(key.code);
    // Language index 0 is the English one, and KeyNameOf must give exactly its caption.
    EXPECT_EQ(name, model::KeyCaption(key.code, 0)) << "every key has an English caption";
    claim(name, key.code);
    claim(key.earlierName, key.code);
    if (key.alias != nullptr) claim(key.alias, key.code);
  }
  for (int g = 0; g < model::kGKeyCount; ++g)
    claim(vocabulary::KeyNameOf(model::kFirstGKey + g), model::kFirstGKey + g);
  // G keys are numbered from 1: offset 17 from the first G key is G18.
  EXPECT_EQ(vocabulary::KeyNameOf(model::kFirstGKey + 17), "G18");
  EXPECT_EQ(vocabulary::KeyNameOf(0x174), "0x174") << "a code without a name round-trips";
  EXPECT_EQ(vocabulary::FindMacroKey("0x174").value, 0x174);
}

// The captions of each language find their key while that language is in
// use, and the English and earlier names work in every language.
TEST_F(VocabularyTest, EachLanguagesCaptionsAndTheEnglishNamesFindTheirKey) {
  for (int language = 0; language < settings::kLanguageCount; ++language) {
    UseLanguage(language);
    // Confirms that switching current_ really changed the index the lookups use.
    ASSERT_EQ(settings::LanguageIndex(), language);
    for (const vocabulary::KeyEntry& key : vocabulary::KeyEntries()) {
      const std::string caption = model::KeyCaption(key.code, language);
      SCOPED_TRACE(std::to_string(language) + ": " + caption);
      ASSERT_FALSE(caption.empty());
      std::vector<std::string> names = {caption, vocabulary::KeyNameOf(key.code), key.earlierName};
      if (key.alias != nullptr) names.push_back(key.alias);
      for (const std::string& name : names) {
        EXPECT_EQ(vocabulary::FindMacroKey(name).value, key.code) << name;
        // Only keyboard keys that are also assignable buttons can be assigned; keys and mouse
        // buttons can be targets; media keys resolve to their media index, not to their code.
        if (key.kind == KeyKind::kKey && IsKeyButton(key.code)) {
          EXPECT_EQ(vocabulary::FindKeyToAssign(name).value, key.code) << name;
        }
        if (key.kind == KeyKind::kKey || key.kind == KeyKind::kMouse) {
          EXPECT_EQ(vocabulary::FindTargetKey(name).value, key.code) << name;
        }
        if (key.kind == KeyKind::kMedia) {
          EXPECT_EQ(vocabulary::FindMedia(name).value, model::MediaIndexOfCode(key.code)) << name;
        }
      }
    }
    // Effects from 1 up to the last named one must be found both by their caption in the current
    // language and by their English name.
    for (int id = 1; id <= vocabulary::kLastNamedEffect; ++id) {
      const std::string caption = lighting::EffectName(id, language);
      EXPECT_EQ(vocabulary::FindEffect(caption).value, id) << caption;
      EXPECT_EQ(vocabulary::FindEffect(vocabulary::EffectNameOf(id)).value, id);
    }
  }
}

TEST_F(VocabularyTest, NamesIgnoreCaseAndSuggestWhatComesClose) {
  UseLanguage(3);  // French
  EXPECT_EQ(vocabulary::FindEffect("RÉACTIF").value, 7);
  EXPECT_EQ(vocabulary::FindEffect("réactif").value, 7);
  EXPECT_EQ(vocabulary::FindKeyToAssign("LEFT SHIFT").value, 0x02A);
  EXPECT_EQ(vocabulary::FindEffect("7").value, 7);
  // Any number up to 255 is taken as an effect id; 256 is refused.
  EXPECT_EQ(vocabulary::FindEffect("255").value, 255)
      << "whether the keyboard has it is asked later";
  EXPECT_FALSE(vocabulary::FindEffect("256").value);
  const vocabulary::NameLookup close = vocabulary::FindTargetKey("lefshift");
  EXPECT_FALSE(close.value);
  ASSERT_FALSE(close.closeMatches.empty());
  EXPECT_EQ(close.closeMatches.front(), "Left Shift") << "the English caption comes first";
  // Accented capitals fold to lower case, but × stays as it is: it sits among the capitals yet is
  // no letter.
  EXPECT_EQ(vocabulary::FoldCase("ÀÉÎÕÜ×Þ"), "àéîõü×þ");
}

TEST(PollingRateNamesTest, RatesAreTakenInHzOnly) {
  const struct {
    const char* text;
    int index;  // -1: refused
  } cases[] = {{"1000", 0}, {"500 Hz", 1}, {"250hz", 2}, {"125 HZ", 3},   {"2000", -1},  {"0", -1},
               {"3", -1},   {"Hz", -1},    {"-125", -1}, {"125  Hz", -1}, {"1000x", -1}, {"", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(vocabulary::ReportRateOfHz(c.text).value_or(-1), c.index) << c.text;
  EXPECT_EQ(vocabulary::PollingRateName(0), "1000 Hz");
  EXPECT_EQ(vocabulary::PollingRateName(3), "125 Hz");
  EXPECT_EQ(vocabulary::PollingRateChoices(), "1000, 500, 250 or 125");
}

TEST(LayoutAndProfileNumbersTest, NumbersCountFromOne) {
  std::array<std::string, lighting::kUserLayouts> names;
  // With every name set to "0", a refused "0" shows that text that reads as a number is taken as a
  // number and never matched against names.
  names.fill("0");
  names[3] = "Forest";
  EXPECT_EQ(vocabulary::FindLayout("1", names).value, 0);
  // Layout numbers count from 1: "10" is index 9, while "forest" finds "Forest" whatever its case.
  EXPECT_EQ(vocabulary::FindLayout("10", names).value, 9);
  EXPECT_EQ(vocabulary::FindLayout("forest", names).value, 3);
  for (const char* refused : {"0", "11", "-1"})
    EXPECT_FALSE(vocabulary::FindLayout(refused, names).value) << refused;

  EXPECT_EQ(vocabulary::SlotOfProfileNumber("1"), 0);
  EXPECT_EQ(vocabulary::SlotOfProfileNumber("3"), 2);
  // Only the exact digits 1 to 3 are taken, with no spaces, sign or words.
  for (const char* refused : {"0", "4", "", "1 ", "+1", "one"})
    EXPECT_FALSE(vocabulary::SlotOfProfileNumber(refused)) << refused;
  EXPECT_EQ(vocabulary::ProfileNumber(0), 1);
}

}  // namespace
