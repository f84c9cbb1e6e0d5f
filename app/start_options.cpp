/*
 * Turns the argument list into StartOptions by matching each argument, lowered, against the known
 * words. Arguments that match nothing are skipped, so "/KILL" and "--Kill" both set kill.
 */
#include "app/start_options.h"

#include <algorithm>
#include <cctype>

namespace app {
namespace {

std::string Lower(std::string text) {
  // Each char goes through unsigned char before std::tolower, since a negative char value would be
  // out of its allowed range.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

StartOptions ParseStartOptions(const std::vector<std::string>& arguments) {
  StartOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string word = Lower(argument);
    // When "--screenshot" is the last argument, no file follows, so it falls through, matches
    // nothing and is ignored.
    if (word == "--screenshot" && i + 1 < arguments.size()) {
      // The name is taken from the unlowered argument, so its case survives. The ++i skips it, so
      // a file named "--kill" is not read as an option.
      options.screenshot = arguments[++i];
      continue;
    }
    if (word == "/kill" || word == "--kill")
      options.kill = true;
    else if (word == "/start" || word == "--start")
      options.start = true;
    else if (word == "--help" || word == "-h")
      options.help = true;
    else if (word == "--version")
      options.version = true;
  }
  return options;
}

std::string StartUsage() {
  return "usage: quorvane [--start] [--kill]\n"
         "Configures the keyboard from the tray. Without options it starts and opens its\n"
         "window when the keyboard arrives; a second start opens the window of the one\n"
         "that runs.\n"
         "  --start, /Start   start into the tray without opening the window\n"
         "  --kill, /Kill     close the Quorvane that runs\n"
         "  --screenshot FILE save the window once it has opened on the keyboard, and end\n"
         "  --help            this text\n"
         "  --version         the version\n";
}

}  // namespace app
