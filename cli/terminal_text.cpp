/*
 * Copies text byte by byte. C0 controls, DEL and the UTF-8 encoded C1 controls become \xNN
 * escapes, tabs become \t, and line breaks become \n unless they are kept. All other bytes,
 * including other UTF-8 sequences, pass through unchanged.
 */
#include "cli/terminal_text.h"

#include <cstdio>

namespace cli {

std::string TerminalText(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&out](unsigned value) {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02x", value);
    out += code;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A C1 control is recognised as the pair C2 80..9F and shown by its second byte, so C2 9B
    // becomes \x9b.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += keepLineBreaks ? "\n" : "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // For example, ESC (0x1B) becomes \x1b.
      escape(c);
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080..U+009F: the C1 controls, CSI among them.
      escape(static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace cli
