/*
 * Maps command ids from buttons, menus and the tray to actions on CQuorvaneDlg. The constructor
 * fills a map of exact ids and a list of predicate ranges. Run tries the ranges in the order they
 * were added, and the first match wins; only then does it try the map. Range order therefore
 * decides precedence: profile buttons, then painting in lighting mode, then key assignment, then
 * profile menu entries. Handlers hold the window by reference, so this object must not outlive it.
 */
#include "app/window_commands.h"

#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

#include "app/command_menu.h"
#include "app/main_window.h"
#include "model/button_table.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/file_chooser.h"

namespace app {
namespace {

// Builds a chooser request for .fwc profile files; `save` chooses between a save and an open
// dialog.
skin::FileRequest ProfileFileRequest(const std::string& folder, bool save) {
  skin::FileRequest request;
  request.save = save;
  request.folder = QString::fromStdString(folder);
  request.initialName = QStringLiteral("*.fwc");
  request.filter = QStringLiteral("(*.fwc);;(*.*)");
  request.defaultSuffix = QStringLiteral("fwc");
  return request;
}

// A key button or any id with a nonzero G key number counts.
bool IsKeyCommand(int command) {
  return model::KeyButtonOfControl(command).has_value() || model::GKeyNumberOfControl(command) != 0;
}

// Unlike IsKeyCommand, it adds the Fn button and the inclusive D-key id range and leaves out the G
// key number test.
bool IsPaintableKey(int command) {
  return model::KeyButtonOfControl(command).has_value() || command == model::kFnButtonId ||
         (command >= model::kFirstDKeyButtonId && command <= model::kLastDKeyButtonId);
}

}  // namespace

WindowCommands::WindowCommands(CQuorvaneDlg& window) : window_(window) {
  CQuorvaneDlg& w = window_;
  Add(kTrayOpenCommand, [&w] { w.Open(); });
  Add(kMenuButton, [this] { PopupMainMenu(); });
  Add(kProfileMenuControl, [this] { PopupProfileMenu(); });
  Add(kRestoreCommand, [this] { ImportProfile(); });
  Add(kBackupCommand, [this] { ExportProfile(); });
  // Undo runs only with a keyboard present and the window not closing.
  Add(kUndoCommand, [&w] {
    if (w.session().KeyboardPresent() && !w.closing()) w.Undo();
  });
  Add(kUpdateCommand, [&w] {
    if (!w.closing()) w.dialogs().OpenUpdateDialog();
  });
  Add(kExitCommand, [&w] { w.Close(); });
  Add(kTrayExitCommand, [&w] { w.Close(); });
  Add(kCloseButton, [&w] { w.Close(); });
  Add(kTrayAboutCommand, [&w] { w.dialogs().ShowAbout(w.linkAddress(), w.languageIndex()); });
  Add(kLinkButton, [&w] { QDesktopServices::openUrl(QUrl(w.linkAddress())); });
  // Apply only queues the work, so the window hides without waiting for it to finish.
  Add(kOkButton, [this, &w] {
    Apply();
    w.hide();
  });
  Add(kCancelButton, [&w] { w.hide(); });
  Add(kApplyButton, [this] { Apply(); });
  Add(kDefaultButton, [this] { RestoreDefaults(); });
  Add(kProfileManagerButton, [&w] {
    if (w.session().KeyboardPresent() && !w.closing()) w.dialogs().OpenProfileDialog();
  });
  // The macro editor: the key assignment dialog with only its macro page,
  // working on G9 of the bank shown.
  Add(kMacroButton, [this] { KeyClicked(editors::kMacroOnlyButton); });
  Add(kMinimiseButton, [&w] { w.showMinimized(); });
  Add(kHelpButton, [this] { OpenHelp(); });
  Add(kFlipButtonLeft, [this] { Flip(); });
  Add(kFlipButtonRight, [this] { Flip(); });

  // Three ids, and the slot is the offset: kFirstProfileButton + 2 gives slot 2.
  AddRange([](int c) { return c >= kFirstProfileButton && c < kFirstProfileButton + 3; },
           [this](int c) { ProfileButton(c - kFirstProfileButton); });
  // Key clicks in lighting mode colour keys (the G keys go to key
  // assignment; a key without a colour changes nothing).
  AddRange([&w](int c) { return w.lightingPanel().LightingMode() && IsPaintableKey(c); },
           [&w](int c) { w.lightingPanel().PaintKey(c); });
  // Otherwise a key (and a G key always) opens the key assignment dialog.
  AddRange(IsKeyCommand, [this](int c) { KeyClicked(c); });
  // An inclusive range of 201 ids starting at kMenuDefaultCommand.
  AddRange(
      [](int c) {
        return c >= profiles::kMenuDefaultCommand && c <= profiles::kMenuDefaultCommand + 200;
      },
      [this](int c) { MenuProfile(c); });
}

void WindowCommands::Add(int command, Handler handler) {
  handlers_[command] = std::move(handler);
}

void WindowCommands::AddRange(std::function<bool(int)> contains, RangeHandler handler) {
  ranges_.push_back({std::move(contains), std::move(handler)});
}

void WindowCommands::Run(int command) {
  // Once the window is closing, no command runs.
  if (window_.closing()) return;
  for (const Range& range : ranges_) {
    if (range.contains(command)) {
      range.handler(command);
      return;
    }
  }
  // An id found in neither table does nothing.
  if (const auto found = handlers_.find(command); found != handlers_.end()) found->second();
}

void WindowCommands::ProfileButton(int slot) {
  // The profile's lighting first, then lighting mode off, then the switch,
  // queued behind what the worker does.
  window_.lightingPanel().Read(slot, true);
  window_.lightingPanel().LeaveLightingMode();
  // The callback shows the slot the session reports as active, which need not be the one
  // requested.
  window_.session().SelectProfile(
      slot, [this] { window_.ShowPressedProfile(window_.session().ActiveSlot()); });
}

void WindowCommands::MenuProfile(int command) {
  window_.session().SelectProfile(command - profiles::kMenuFirstSlotCommand, [this] {
    window_.ShowPressedProfile(window_.session().ActiveSlot());
  });
}

void WindowCommands::KeyClicked(int command) {
  if (!window_.session().KeyboardPresent()) return;
  skin::CPngButton* button = window_.Control(command);
  // A command with no control on screen passes an empty rectangle.
  const QRect onScreen =
      button != nullptr ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size()) : QRect();
  window_.dialogs().OpenKeyDialog(command, onScreen);
}

void WindowCommands::PopupMainMenu() {
  // The chosen entry goes back through Run, so menu commands get the same tables and the same
  // closing check as buttons.
  PopupCommandMenu(&window_, QStringLiteral("main_menu"), MainMenuEntries(window_.languageIndex()),
                   QCursor::pos(), [this](int chosen) { Run(chosen); });
}

void WindowCommands::PopupProfileMenu() {
  // Brings the window to the front and activates it before the menu opens at the cursor.
  window_.raise();
  window_.activateWindow();
  PopupCommandMenu(&window_, QStringLiteral("profile_menu"),
                   ProfileMenuEntries(window_.transfer().menu()), QCursor::pos(),
                   [this](int chosen) { Run(chosen); });
}

void WindowCommands::Apply() {
  // Queued behind whatever the worker does.
  window_.session().Apply();
}

void WindowCommands::RestoreDefaults() {
  // Only an explicit Yes goes on; No is the default button.
  if (window_.ShowMessage(settings::Text("MAIN_PROMPT_DEFAULT"),
                          platform::MessageButtons::kYesNoDefaultNo,
                          false) != platform::MessageAnswer::kYes)
    return;
  lighting::panel::LightingPanel& panel = window_.lightingPanel();
  // The panel is reset only if it is still in lighting mode when the callback runs.
  window_.session().RestoreDefaultKeys(window_.session().GKeyBank(), [&panel] {
    if (panel.LightingMode()) panel.RestoreDefaults();
  });
}

void WindowCommands::ImportProfile() {
  KeyboardSession& session = window_.session();
  if (!session.KeyboardPresent()) return;
  session.transfer().EnsureProfileFolder();
  // Chosen now, imported when the work before it is done.
  const QString path =
      skin::ChooseFile(&window_, ProfileFileRequest(session.transfer().profileFolder(), false));
  // An empty path means nothing was chosen. Closing is checked again because time passes while the
  // chooser is open.
  if (!path.isEmpty() && !window_.closing()) window_.Restore(path.toStdString());
}

void WindowCommands::ExportProfile() {
  KeyboardSession& session = window_.session();
  // Unlike import, this runs without checking that a keyboard is present.
  session.transfer().EnsureProfileFolder();
  const QString path =
      skin::ChooseFile(&window_, ProfileFileRequest(session.transfer().profileFolder(), true));
  if (path.isEmpty() || window_.closing()) return;
  // An empty problem string means the backup succeeded, and nothing is shown.
  session.Backup(path.toStdString(), [this](const std::string& problem) {
    // A failed backup is said: the old file, if any, is as it was.
    if (!problem.empty())
      window_.ShowMessage(
          settings::FormatWithString(settings::Text("EXTRA_BACKUP_FAILED"), problem),
          platform::MessageButtons::kOk, false);
  });
}

void WindowCommands::OpenHelp() {
  // Opens the local file programFolder/Help/index.html with the desktop's handler for it.
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(QString::fromStdString(window_.programFolder() + "/Help/index.html")));
}

void WindowCommands::Flip() {
  settings::ApplicationSettings& settings = window_.session().appSettings();
  // Toggles the stored value: 0 becomes 1, and any other value becomes 0. ApplyFlip then redraws
  // the view.
  settings.WriteFlip(settings.ReadFlip() == 0 ? 1 : 0);
  window_.keyboardView().ApplyFlip();
}

}  // namespace app
