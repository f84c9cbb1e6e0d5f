#include "cli/cli_window.h"

#include <cstdio>
#include <string>

#include "cli/terminal_text.h"

namespace cli {

platform::MessageAnswer CliWindow::ShowMessage(std::string_view text,
                                               platform::MessageButtons buttons, bool) {
  ++messagesShown_;
  std::fprintf(stderr, "quorvanectl: %s\n", TerminalText(text, true).c_str());
  switch (buttons) {
    case platform::MessageButtons::kOk:
      return platform::MessageAnswer::kOk;
    case platform::MessageButtons::kYesNo:
      return platform::MessageAnswer::kYes;
    case platform::MessageButtons::kYesNoDefaultNo:
      return platform::MessageAnswer::kNo;
    case platform::MessageButtons::kOverwriteKeepCancel:
      // Never asked: a command holds the keyboard from its read to its
      // write. Nothing is decided for the user.
      return platform::MessageAnswer::kCancel;
  }
  return platform::MessageAnswer::kOk;
}

void CliWindow::SendWindowMessage(const platform::WindowMessage& message) {
  if (message.id == platform::kMsgProfilesRead && reload_) reload_();
}

}  // namespace cli
