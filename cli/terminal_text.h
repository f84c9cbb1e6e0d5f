// Names that come from files or from the keyboard, made safe for a
// terminal: control characters (C0, DEL and C1) are shown as escapes, so a
// name cannot move the cursor, recolour the screen or retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// "\x1b" for ESC, "\n" for a line break, "\t" for a tab; everything else
// as it is.
// With `keepLineBreaks` a line break stays one (for messages of several
// lines).
std::string TerminalText(std::string_view text, bool keepLineBreaks = false);

}  // namespace cli
