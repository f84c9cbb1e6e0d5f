// The main window's commands as a table from command id to handler: the
// buttons, the key clicks, the menus and the tray. A handler forwards the
// user's intent to the session, a dialog or the window; it does no device
// or file work itself.
#pragma once

#include <functional>
#include <map>
#include <vector>

namespace app {

class CQuorvaneDlg;

class WindowCommands {
 public:
  explicit WindowCommands(CQuorvaneDlg& window);

  // Runs the command's handler; an unknown command does nothing.
  void Run(int command);

 private:
  using Handler = std::function<void()>;
  using RangeHandler = std::function<void(int command)>;
  struct Range {
    std::function<bool(int command)> contains;
    RangeHandler handler;
  };
  void Add(int command, Handler handler);
  void AddRange(std::function<bool(int)> contains, RangeHandler handler);

  void ProfileButton(int slot);
  void KeyClicked(int command);
  void MenuProfile(int command);
  void PopupMainMenu();
  void PopupProfileMenu();
  void Apply();
  void RestoreDefaults();
  void ImportProfile();
  void ExportProfile();
  void OpenHelp();
  void Flip();

  CQuorvaneDlg& window_;
  std::map<int, Handler> handlers_;
  // Tried in order when no single id matches.
  std::vector<Range> ranges_;
};

}  // namespace app
