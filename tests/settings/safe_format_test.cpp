// Language texts used as formats come from files users edit: whatever they
// hold, the result is a plain text with the one argument in place.
#include "settings/safe_format.h"

#include <gtest/gtest.h>

namespace {

// Only the first integer conversion takes the value, with its flags, width and length modifier
// honoured; a string conversion or %n before it, any later conversion and a lone percent stay as
// plain text, and %% becomes one percent sign. A width too large to honour is bounded rather than
// failing.
TEST(SafeFormatTest, TheFirstIntegerConversionReceivesTheValue) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"Unknown key %d", "Unknown key 300"},
      {"Key 0x%03X", "Key 0x12C"},
      {"%5d|", "  300|"},
      {"%-5i|", "300  |"},
      {"%ld and %d", "300 and %d"},
      {"%I64d", "300"},
      {"100%% sure: %d", "100% sure: 300"},
      {"%s then %d", "%s then 300"},
      {"%n%d", "%n300"},
      {"no conversion", "no conversion"},
      {"trailing %", "trailing %"},
      {"%99999999999d", "                                                             300"},
      {"%.3d", "300"},
      {"%", "%"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settings::FormatWithInteger(c.format, 300), c.expected) << c.format;
}

// Only the first %s takes the text, padded by its width or cut by its precision, so "%.3s" keeps
// "/p/"; other conversions stay as written.
TEST(SafeFormatTest, TheFirstStringConversionReceivesTheText) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%s is not a profile file", "/p/a.fwc is not a profile file"},
      {"%d %s %s", "%d /p/a.fwc %s"},
      {"[%12s]", "[    /p/a.fwc]"},
      {"[%-10s]", "[/p/a.fwc  ]"},
      {"[%.3s]", "[/p/]"},
      {"%n %x", "%n %x"},
      {"%%s", "%s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settings::FormatWithString(c.format, "/p/a.fwc"), c.expected) << c.format;
}

// Values go to integer conversions left to right, skipping a %s; a conversion with no value left,
// such as the last %d of the second case, stays as text.
TEST(SafeFormatTest, IntegerConversionsTakeTheValuesInOrder) {
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%d of %d bytes (%d)", "1 of 2 bytes (3)"},
      {"%d %s %5d %x %d", "1 %s     2 3 %d"},
      {"%d%%", "1%"},
      {"%n %d", "%n 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(settings::FormatWithIntegers(c.format, {1, 2, 3}), c.expected) << c.format;
}

// The sample is five bytes but three characters, two of them two-byte UTF-8 sequences: "%.2s"
// keeps two characters, three bytes, and "%4s" pads with one space.
TEST(SafeFormatTest, PrecisionCountsCharactersNotBytes) {
  EXPECT_EQ(settings::FormatWithString("%.2s", "\xC3\xA9t\xC3\xA9"), "\xC3\xA9t");
  EXPECT_EQ(settings::FormatWithString("%4s|", "\xC3\xA9t\xC3\xA9"), " \xC3\xA9t\xC3\xA9|");
}

}  // namespace
