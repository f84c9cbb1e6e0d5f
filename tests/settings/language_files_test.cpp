// Every text the program looks up exists in every language file of the
// program folder, so a missing translation fails the build's tests instead
// of showing "#Error" to a user.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/key_table.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "settings/text_keys.h"

namespace {

// One lookup the program makes: the INI section and the key in it that every language file must
// answer.
struct Required {
  std::string section;
  std::string key;
};

// Gathers every lookup into one list from the program's own tables; a key that two tables share is
// listed, and checked, twice.
std::vector<Required> RequiredKeys() {
  std::vector<Required> keys;
  for (const char* key : settings::kTextKeys) keys.push_back({"TEXT", key});
  // All 256 key slots are asked for a row, and a row whose languageKey is null has no text of its
  // own and adds nothing.
  for (int slot = 0; slot < 256; ++slot) {
    if (const char* key = model::KeyRowOf(slot).languageKey) keys.push_back({"TEXT", key});
  }
  for (const model::MediaRow& row : model::MediaTable()) keys.push_back({"TEXT", row.languageKey});
  for (const char* key : settings::kLightKeys) keys.push_back({"LIGHT", key});
  // Effect numbers become decimal key names under MODE, so an effect 7 would be looked up as the
  // key "7" in that section.
  for (int effect = settings::kFirstEffect; effect <= settings::kLastEffect; ++effect)
    keys.push_back({"MODE", std::to_string(effect)});
  return keys;
}

// Each instance checks one language file, chosen by the integer parameter used as the index into
// the language table.
class LanguageFileTest : public ::testing::TestWithParam<int> {
 protected:
  // The read is checked with EXPECT rather than ASSERT because gtest's fatal assertions only work
  // in functions returning void; a failed read is reported with its path and the test then goes on
  // with what content holds.
  platform::IniDocument Document() const {
    const settings::LanguageTable table(QUORVANE_PROGRAM_DIR, nullptr);
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(table.FilePath(GetParam()), &content),
              platform::ReadStatus::kOk)
        << table.FilePath(GetParam());
    return platform::IniDocument::Parse(content);
  }
};

// A missing key fails both checks, since value_or turns it into an empty text; a key that is
// present but blank fails only the second, so the two messages tell the cases apart.
TEST_P(LanguageFileTest, HoldsATextForEveryKeyTheProgramLooksUp) {
  const platform::IniDocument document = Document();
  for (const Required& required : RequiredKeys()) {
    const auto value = document.Find(required.section, required.key);
    EXPECT_TRUE(value.has_value()) << "[" << required.section << "] " << required.key;
    EXPECT_FALSE(value.value_or("").empty()) << "[" << required.section << "] " << required.key;
  }
}

TEST_P(LanguageFileTest, FormatsTakeExactlyTheArgumentTheyAreGiven) {
  const platform::IniDocument document = Document();
  // Integer formats: the number of integers they take; 0 for a file name.
  const struct {
    const char* key;
    int integers;
  } formats[] = {{"UNKNOWN_KEY", 1},
                 {"MACRO_ERR_MAX", 1},
                 {"MACRO_ACTION_ERR_DELAY_MAX", 1},
                 {"EXTRA_MACRO_MEMORY", 3},
                 {"PROFILE_FORMAT_ERROR", 0},
                 {"EXTRA_BACKUP_FAILED", 0},
                 {"EXTRA_PROFILE_NAME_NOT_FWC", 0},
                 {"EXTRA_FIRMWARE_BACKUP", 0},
                 {"EXTRA_FIRMWARE_RESTORE_PROMPT", 0},
                 {"PROFILE_WORKING_FILE_BAD", 0},
                 {"USER_LIGHTING_FILE_BAD", 0},
                 {"USER_LIGHTING_RESTORE_FAILED", 0},
                 {"LIGHTING_WRITE_FAILED", 0},
                 {"LIGHTING_WRITE_PARTIAL", 0},
                 {"EXTRA_BACKUP_BEFORE_WRITE_FAILED", 0},
                 {"EXTRA_UNDO_BACKUP_REFUSED", 0},
                 {"EXTRA_UNDO_FAILED", 0},
                 {"KEYBOARD_READ_FAILED_RETRY", 0}};
  for (const auto& f : formats) {
    const std::string text = document.Find("TEXT", f.key).value_or("");
    // Three distinct six-digit values go to every integer format so the checks below can tell
    // which appeared: UNKNOWN_KEY must show 424242, and EXTRA_MACRO_MEMORY all three.
    const std::string formatted = f.integers > 0
                                      ? settings::FormatWithIntegers(text, {424242, 535353, 646464})
                                      : settings::FormatWithString(text, "/x/y.fwc");
    // A file-name format must show the whole path given to it.
    if (f.integers == 0) {
      EXPECT_NE(formatted.find("/x/y.fwc"), std::string::npos) << f.key;
    }
    const char* numbers[] = {"424242", "535353", "646464"};
    for (int i = 0; i < f.integers; ++i)
      EXPECT_NE(formatted.find(numbers[i]), std::string::npos) << f.key << ": " << text;
    // Any percent sign left after formatting fails, including one written as %% in the text, since
    // the formatter turns %% into a single percent sign.
    EXPECT_EQ(formatted.find('%'), std::string::npos) << f.key << ": " << text;
  }
  // No other text carries a conversion that would be shown as it stands.
  std::set<std::string> formatKeys;
  for (const auto& f : formats) formatKeys.insert(f.key);
  // Texts outside the table are shown without formatting, so any percent sign in them would reach
  // the user as it stands.
  for (const std::string& key : document.Keys("TEXT")) {
    if (formatKeys.count(key) == 0) {
      EXPECT_EQ(document.Find("TEXT", key)->find('%'), std::string::npos) << key;
    }
  }
}

// The English file at index 0 is the reference, so a translation may neither lack a key it has nor
// carry one it lacks.
TEST_P(LanguageFileTest, HasTheSameKeysAsTheEnglishFile) {
  const settings::LanguageTable table(QUORVANE_PROGRAM_DIR, nullptr);
  std::string english;
  // The read result is not checked here; the instance for index 0 reads the same file through
  // Document, whose check reports a failed read.
  platform::ReadWholeFile(table.FilePath(0), &english);
  const platform::IniDocument reference = platform::IniDocument::Parse(english);
  const platform::IniDocument document = Document();
  for (const char* section : {"TEXT", "LIGHT", "MODE"})
    EXPECT_EQ(document.Keys(section), reference.Keys(section)) << section;
}

// One instance per language, from index 0 up to but not including kLanguageCount.
INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageFileTest,
                         ::testing::Range(0, settings::kLanguageCount));

}  // namespace
