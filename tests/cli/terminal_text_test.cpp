// Names from files and from the keyboard reach the terminal as text only.
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalTextTest, ControlCharactersBecomeEscapesAndTheRestStays) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Macro 1", "Macro 1"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"red\x1b[31m", "red\\x1b[31m"},
      {"two\nlines\ttab", "two\\nlines\\ttab"},
      {"del\x7f", "del\\x7f"},
      {"csi \xc2\x9b"
       "2J",
       "csi \\x9b2J"},  // U+009B, the one-byte CSI
      {"Größe \xe2\x82\xac \\ ok", "Größe \xe2\x82\xac \\ ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::TerminalText(c.in), c.out) << c.out;
  EXPECT_EQ(cli::TerminalText("a\nb\x1b", true), "a\nb\\x1b");
}

}  // namespace
