// The main window's popup menus of commands: its menu (Restore, Backup, Undo,
// the firmware update, About, Exit) and the profile menu. A menu pops up at the
// cursor without blocking and goes away when closed (deleted later, never in
// its own signal); the chosen entry's command runs afterwards, from the
// event loop, whether it was chosen by a click or by the keyboard.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

#include "profiles/profile_transfer.h"

class QMenu;
class QWidget;

namespace app {

inline constexpr int kRestoreCommand = 32776;
inline constexpr int kBackupCommand = 32777;
inline constexpr int kExitCommand = 32779;
inline constexpr int kUpdateCommand = 32780;
inline constexpr int kUndoCommand = 32781;

struct CommandMenuEntry {
  int command = 0;  // 0: a separator
  QString text;
  bool checked = false;
};

// The menu's object name is `name` (tests find it by it).
QMenu* PopupCommandMenu(QWidget* parent, const QString& name,
                        const std::vector<CommandMenuEntry>& entries, QPoint at,
                        std::function<void(int command)> onCommand);

std::vector<CommandMenuEntry> MainMenuEntries(int languageIndex);
std::vector<CommandMenuEntry> ProfileMenuEntries(const profiles::ProfileMenu& menu);

}  // namespace app
