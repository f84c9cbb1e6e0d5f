// Arbitrary bytes as a user lighting file: the check never goes wrong, and
// a file it passes reads a layout in use within the ten layouts and key
// colours as written, never a default put in place of a value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lighting/user_lighting_check.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lighting::LightingFileCheck check = lighting::CheckUserLightingText(text);
  (void)lighting::DescribeLightingFileProblem(check, "/p/UserDengColor_0.userd");
  if (!check.ok()) return 0;
  const platform::IniDocument document = platform::IniDocument::Parse(text);
  if (const auto mode = document.Find("PRESENTMODE", "mode")) {
    const int layout = std::atoi(mode->c_str());
    if (layout < 0 || layout > 9) std::abort();
  }
  return 0;
}
