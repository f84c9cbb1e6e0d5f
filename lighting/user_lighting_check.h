// Whether a user lighting file may be trusted with the keyboard's key
// colours. The file is an INI file this program (and every earlier version
// of it) writes: its own sections ("PRESENTMODE", "MODENAME", "Mode0" ..
// "Mode9"), other sections and keys left alone, comments and blank lines
// allowed. A file that is missing, not a regular file, too large, holds no
// section of ours or has a line that is no INI line is refused, and so is a
// colour component outside 0..255, a key entry or brush colour without its
// three components, or a layout in use outside 0..9: its reads would fall
// back to defaults (every key red) and overwrite what the keyboard shows.
// Values the reader has always taken as they are (any tool, a mark of any
// number, a layout's name in any encoding) pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace lighting {

enum class LightingFileProblem {
  kNone,
  kMissing,
  kNotRegularFile,
  kUnreadable,
  kTooLarge,
  kNotText,    // holds a zero byte
  kNoLayouts,  // no section of ours: empty, or some other file
  kBadLine,    // which line in the detail
  kBadValue,   // which key, section and line in the detail
};

struct LightingFileCheck {
  LightingFileProblem problem = LightingFileProblem::kNone;
  std::string detail;
  bool ok() const { return problem == LightingFileProblem::kNone; }
};

// A user lighting file holds ten layouts of 126 keys: a few tens of
// kilobytes, with room for long layout names.
inline constexpr std::size_t kLightingFileCap = platform::kTextFileCap;

// Checks the text of a file read whole.
LightingFileCheck CheckUserLightingText(std::string_view text);

// Reads the file (never more than the cap, never waiting on a FIFO), then
// CheckUserLightingText. `text` (may be null) receives what was read.
LightingFileCheck CheckUserLightingFile(const std::string& path, std::string* text = nullptr);

// One English sentence that names the file and the problem.
std::string DescribeLightingFileProblem(const LightingFileCheck& check, const std::string& path);

}  // namespace lighting
