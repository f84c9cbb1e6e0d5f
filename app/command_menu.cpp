#include "app/command_menu.h"

#include <QAction>
#include <QMenu>

#include "app/tray_icon.h"
#include "settings/language_table.h"

namespace app {

QMenu* PopupCommandMenu(QWidget* parent, const QString& name,
                        const std::vector<CommandMenuEntry>& entries, QPoint at,
                        std::function<void(int command)> onCommand) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const CommandMenuEntry& entry : entries) {
    if (entry.command == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(entry.text);
    action->setData(entry.command);
    if (entry.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    const int command = entry.command;
    // Queued, so the command runs after the menu has finished with the
    // event that chose it; on the parent, which outlives the menu: a closed
    // menu deletes itself, and a queued call to a deleted object is lost.
    QObject::connect(
        action, &QAction::triggered, parent, [onCommand, command] { onCommand(command); },
        Qt::QueuedConnection);
  }
  menu->popup(at);
  return menu;
}

std::vector<CommandMenuEntry> MainMenuEntries(int languageIndex) {
  auto text = [languageIndex](const char* key) {
    return QString::fromStdString(settings::LookupText(key, languageIndex));
  };
  return {{kRestoreCommand, text("MENU_1")},
          {kBackupCommand, text("MENU_2")},
          {kUndoCommand, text("MENU_6")},
          {kUpdateCommand, text("MENU_5")},
          {0, {}},
          {kTrayAboutCommand, text("MENU_3")},
          {kExitCommand, text("MENU_4")}};
}

std::vector<CommandMenuEntry> ProfileMenuEntries(const profiles::ProfileMenu& menu) {
  std::vector<CommandMenuEntry> entries;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const profiles::ProfileMenuItem& item = menu.items[i];
    entries.push_back({item.command, QString::fromStdString(item.text),
                       static_cast<int>(i) == menu.checkedPosition});
  }
  return entries;
}

}  // namespace app
