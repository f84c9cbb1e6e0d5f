/*
 * Each Open method builds its dialog once and then reuses it, filling a host struct of callbacks
 * that capture the session and this object by reference, so both must outlive the dialogs. The
 * callbacks read the session when they are called, not when they are built, so a later profile
 * switch is still seen. KeyboardGone closes what belongs to the keyboard, and HideAll also hides
 * the update dialog.
 */
#include "app/window_dialogs.h"

#include "app/main_window_layout.h"
#include "editors/on_screen_keyboard.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/window_message.h"

namespace app {

WindowDialogs::WindowDialogs(Context context) : context_(std::move(context)) {}

WindowDialogs::~WindowDialogs() = default;

// Reopening moves the same dialog to another button; only the first call builds it and its host.
void WindowDialogs::OpenKeyDialog(int buttonId, const QRect& buttonOnScreen) {
  KeyboardSession& session = *context_.session;
  if (!keyDialog_) {
    editors::CompositeHost host;
    host.store = &session.store();
    host.activeSlot = [&session] { return session.ActiveSlot(); };
    host.gKeyBank = [&session] { return session.GKeyBank(); };
    // After an apply, the key buttons are redrawn and the session is marked as having an apply
    // pending.
    host.applied = [this, &session](bool macrosChanged) {
      // Deleting or reordering macros moves the slots that the other
      // profiles' macro keys point at: those key maps are written too.
      if (macrosChanged) session.transfer().RequestAllProfiles();
      context_.showAssignments();
      session.SetApplyPending(true);
    };
    host.window = &session.bridge();
    host.services = context_.services;
    host.macroCapacity = [&session] { return session.MacroCapacity(); };
    host.startOnScreenKeyboard = editors::StartOnScreenKeyboard;
    keyDialog_ = std::make_unique<editors::CompositeDialog>(context_.programFolder, std::move(host),
                                                            context_.parent);
  }
  keyDialog_->OpenForButton(buttonId, buttonOnScreen);
}

void WindowDialogs::OpenProfileDialog() {
  KeyboardSession& session = *context_.session;
  if (!profileDialog_) {
    profiles::ProfileHost host;
    host.transfer = &session.transfer();
    host.store = &session.store();
    host.services = context_.services;
    host.activeSlot = [&session] { return session.ActiveSlot(); };
    host.applyPending = [&session] { return session.ApplyPending(); };
    // These let the profile manager ask for, run and clear the main window's pending apply through
    // the session.
    host.applyMainWindow = [&session] { session.Apply(); };
    host.setApplyPending = [&session](bool pending) { session.SetApplyPending(pending); };
    host.applied = context_.profileApplied;
    profileDialog_ = std::make_unique<profiles::CQuorvane_DlgProfile>(
        context_.programFolder, std::move(host), context_.parent);
  }
  profileDialog_->Open();
}

void WindowDialogs::OpenUpdateDialog() {
  KeyboardSession& session = *context_.session;
  if (!updateDialog_) {
    profiles::UpdateHost host;
    host.services = context_.services;
    host.backUp = [&session](const std::string& path) { return session.BackUpTo(path); };
    host.handOver = [&session] { return session.HandOver(); };
    // Once an update starts, the backup path is put into the language text and shown through the
    // window services.
    host.updateStarted = [this](const std::string& backup) {
      context_.services.tell(QString::fromStdString(
          settings::FormatWithString(settings::Text("EXTRA_FIRMWARE_BACKUP"), backup)));
    };
    updateDialog_ = std::make_unique<profiles::CQuorvane_DlgUpdate>(
        context_.programFolder, std::move(host), context_.parent);
  }
  // Its controls are made before it is shown: made while showing, they stay
  // hidden behind the picture that draws them and take no clicks.
  updateDialog_->Initialise();
  updateDialog_->show();
  updateDialog_->raise();
}

void WindowDialogs::ShowAbout(const QString& link, int languageIndex) {
  // The link is used only on the first call, when the box is built; later links are ignored.
  if (!about_) about_ = std::make_unique<CAboutBox>(link, QStringLiteral(QUORVANE_VERSION));
  // An open box is left as it is; SetLanguage is what updates its texts while it is shown.
  if (about_->isVisible()) return;
  about_->SetTexts(languageIndex);
  about_->show();
}

void WindowDialogs::KeyboardGone() {
  if (about_) about_->hide();
  // Closed without applying: the keyboard it was for is gone.
  if (keyDialog_) keyDialog_->hide();
  // Cancel rather than hide, so the profile manager drops its unapplied changes.
  if (profileDialog_) profileDialog_->Cancel();
}

void WindowDialogs::HideAll() {
  KeyboardGone();
  // The update dialog stays open in KeyboardGone and closes only here.
  if (updateDialog_) updateDialog_->hide();
}

void WindowDialogs::SetLanguage(int languageIndex) {
  if (about_) about_->SetTexts(languageIndex);
  // The key dialog gets the new language as a window message with kMsgLanguage rather than by a
  // direct call.
  if (keyDialog_)
    skin::PostWindowMessage(keyDialog_.get(), platform::kMsgLanguage, kCodeLanguage, languageIndex);
}

}  // namespace app
