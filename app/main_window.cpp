/*
 * The main window: a skinned dialog that owns the KeyboardSession, the KeyboardView the session
 * draws keys through, the tray icon and the window's dialogs. OnInitDialog builds the session,
 * panel and dialogs, creates the tray and starts the device link, then posts kMsgInit so the tray
 * is set up and the window hidden from the event queue. Sent and posted messages both end in
 * OnWindowMessage, which drops everything once closing_ is set. Opening builds the window late,
 * waiting for prefetched pictures if needed. Close is the one way out, and the destructor also
 * goes through it.
 */
#include "app/main_window.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <cstdio>

#include "app/single_instance.h"
#include "settings/language_table.h"
#include "skin/message_box.h"
#include "skin/window_message.h"

namespace app {
namespace {

QString Text(const char* key) {
  return QString::fromStdString(settings::Text(key));
}

// File name of the firmware updater in the program's Help folder. CheckFirmware starts it only
// when the file is executable.
constexpr const char* kFirmwareUpdater = "V0108-PX42T07B-1-US-UK-RTN4K2-20191221";

}  // namespace

CQuorvaneDlg::CQuorvaneDlg(Options options)
    : skin::CBaseDialog(kMainTemplate, nullptr, options.programFolder + "/" + skin::kMainSkin,
                        options.programFolder + "/Skins"),
      options_(std::move(options)),
      skinFile_(options_.programFolder + "/" + skin::kMainSkin),
      session_(std::make_unique<KeyboardSession>(
          KeyboardSession::Options{options_.programFolder, options_.startInTray}, *this,
          keyboardView_)) {}

// Close returns at once when closing_ is already set, so a window closed earlier is not closed
// twice.
CQuorvaneDlg::~CQuorvaneDlg() {
  Close();
}

// Callbacks for the window's dialogs. run goes through the session's Run. ask is true only for
// Yes, and No is the default. help acts as a press of the help button.
skin::WindowServices CQuorvaneDlg::Services() {
  skin::WindowServices services;
  services.run = [this](std::function<void()> work, std::function<void()> done) {
    session_->Run(std::move(work), std::move(done));
  };
  services.tell = [this](const QString& text) {
    ShowMessage(text.toStdString(), platform::MessageButtons::kOk, false);
  };
  services.ask = [this](const QString& text) {
    return ShowMessage(text.toStdString(), platform::MessageButtons::kYesNoDefaultNo, false) ==
           platform::MessageAnswer::kYes;
  };
  services.help = [this] { OnCommand(kHelpButton); };
  return services;
}

// The prefetch of the window's pictures starts only if the window is still unbuilt when the device
// link calls back.
void CQuorvaneDlg::OnInitDialog() {
  session_->Build();
  MakePanel();
  WindowDialogs::Context context;
  context.programFolder = options_.programFolder;
  context.parent = this;
  context.session = session_.get();
  context.services = Services();
  context.showAssignments = [this] { ShowActiveAssignments(); };
  context.profileApplied = [this] {
    // As after any read of the keyboard: its active profile and lighting.
    ShowPressedProfile(session_->ActiveSlot());
    panel_->Read(lighting::panel::kActiveSlot, true);
  };
  dialogs_ = std::make_unique<WindowDialogs>(std::move(context));
  CheckPictures();

  setWindowTitle(Text("MAIN_CAPTION"));
  setWindowFlag(Qt::Tool, true);
  tray_ = std::make_unique<CTrayIcon>(options_.programFolder + "/Skins",
                                      [this](int command) { OnCommand(command); });
  connect(session_.get(), &KeyboardSession::BusyChanged, this, &CQuorvaneDlg::ShowBusy);
  session_->StartDeviceLink([this] {
    if (!built_) prefetch_.Start(windowPictures_);
  });
  // Posted, so the tray is created and the window hidden from the event queue. The language
  // message below is sent and sets the texts before this returns.
  PostWindowMessage({platform::kMsgInit, kCodeInit, 0});
  SendWindowMessage({platform::kMsgLanguage, kCodeLanguage, settings::LanguageIndex()});
}

void CQuorvaneDlg::showEvent(QShowEvent* event) {
  skin::CBaseDialog::showEvent(event);
  panel_->SetWindowShown(true);
}

void CQuorvaneDlg::hideEvent(QHideEvent* event) {
  skin::CBaseDialog::hideEvent(event);
  // The live preview sleeps while nobody can see it.
  panel_->SetWindowShown(false);
}

// The base paints first, so the preview frames land on top of the window's background. Before the
// window is built there are no keys to draw.
void CQuorvaneDlg::paintEvent(QPaintEvent* event) {
  skin::CBaseDialog::paintEvent(event);
  if (!built_) return;
  QPainter painter(this);
  keyboardView_.Paint(painter, event->rect());
}

// Ids other than the lighting timer, and calls while closing or with no keyboard present, do
// nothing.
void CQuorvaneDlg::StartTimer(int id, int /*periodMilliseconds*/) {
  // The keyboard changed its lighting itself (its own keys): read it again
  // once the event's burst is over.
  if (id == platform::kLightingTimer && !closing_ && session_->KeyboardPresent())
    panel_->Read(lighting::panel::kEditedSlot, false);
}

void CQuorvaneDlg::SendWindowMessage(const platform::WindowMessage& message) {
  OnWindowMessage(message);
}

void CQuorvaneDlg::PostWindowMessage(const platform::WindowMessage& message) {
  skin::PostWindowMessage(this, message.id, message.wParam, message.lParam);
}

// Each case also checks its wParam code, so a message with a matching id but another code is
// ignored.
void CQuorvaneDlg::OnWindowMessage(const platform::WindowMessage& message) {
  if (closing_) return;
  switch (message.id) {
    case platform::kMsgInit:
      if (message.wParam != kCodeInit) return;
      tray_->Create(Text("KEYBOARD_TRAY_DESC"), [](int command) {
        return Text(command == kTrayOpenCommand    ? "MENU_11"
                    : command == kTrayAboutCommand ? "MENU_22"
                                                   : "MENU_33");
      });
      tray_->SetIcon(normalIcon_);
      session_->transfer().BuildProfileMenu(true);
      session_->MarkReady();
      hide();
      emit Ready();
      return;
    case platform::kMsgOpen:
      // WhenDecoded returning true means the pictures are still decoding. Its callback posts this
      // message again, which returns here once they are ready.
      if (message.wParam != platform::kCodeOpen) return;
      // The window's pictures still being decoded: it opens once they are,
      // and its thread goes on meanwhile.
      if (!built_ && prefetch_.WhenDecoded([this] {
            PostWindowMessage({platform::kMsgOpen, platform::kCodeOpen, 0});
          }))
        return;
      Open();
      CheckFirmware();
      return;
    case platform::kMsgKill:
      if (message.wParam == kCodeKill) Close();
      return;
    case platform::kMsgProfilesRead:
      if (message.wParam != platform::kCodeProfilesRead) return;
      ReadKeyboardAgain();
      panel_->Read(lighting::panel::kActiveSlot, true);
      return;
    case platform::kMsgDeviceGone:
      // Focus goes to the effect list and then to the first profile button, so the profile button
      // ends with focus when it exists.
      dialogs_->KeyboardGone();
      if (QWidget* effects = panel_->Control(lighting::panel::kEffectList)) effects->setFocus();
      if (skin::CPngButton* first = Control(kFirstProfileButton)) first->setFocus();
      return;
    case platform::kMsgIndicator:
      if (message.wParam == platform::kCodeIndicator) ShowActiveAssignments();
      return;
    case platform::kMsgLanguage:
      if (message.wParam != kCodeLanguage) return;
      languageIndex_ = static_cast<int>(message.lParam);
      SetTexts(languageIndex_);
      panel_->SetTexts(languageIndex_);
      dialogs_->SetLanguage(languageIndex_);
      return;
    case skin::kMsgSliderPosition:
      panel_->OnSliderPosition(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
      return;
    default:
      skin::CBaseDialog::OnWindowMessage(message);
  }
}

// A negative active slot leaves the pressed profile button as it was.
void CQuorvaneDlg::ReadKeyboardAgain() {
  session_->ReadKeyboard([this] {
    const int active = session_->ActiveSlot();
    if (active >= 0) ShowPressedProfile(active);
  });
}

// With no keyboard present only the message shows and the window stays hidden. Clearing Qt::Tool,
// which OnInitDialog set, lets it show as an ordinary window.
void CQuorvaneDlg::Open() {
  if (!session_->KeyboardPresent()) {
    ShowMessage(settings::Text("MAIN_NO_DEVICE_PROMPT"), platform::MessageButtons::kOk, false);
    return;
  }
  EnsureWindowBuilt();
  setWindowFlag(Qt::Tool, false);
  showNormal();
  raise();
  activateWindow();
  emit Opened();
}

// Skipped when started in the tray. A version of 0 is ignored, and so is any version at or above
// kLowestFirmware. After Ok the updater starts detached, with the Help folder as its working
// folder, but only if it exists as an executable; otherwise nothing happens.
void CQuorvaneDlg::CheckFirmware() {
  if (options_.startInTray) return;
  session_->ReadFirmwareVersion([this](uint16_t version) {
    if (version == 0 || version >= kLowestFirmware || closing_) return;
    const auto answer = skin::Ask(this, QStringLiteral("Die aktuelle Version ist zu niedrig!"),
                                  QStringLiteral("Aktualisierung der Version"),
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Cancel ends the program at once, without the Close steps.
    if (answer != QMessageBox::Ok) _exit(0);
    const QString helpFolder = QString::fromStdString(options_.programFolder + "/Help");
    const QString updater = helpFolder + "/" + kFirmwareUpdater;
    if (QFileInfo(updater).isExecutable())
      QProcess::startDetached(updater, {QStringLiteral("Im Upgrade")}, helpFolder);
  });
}

// Open and Kill are posted, so they run from the window's queue like other messages. Ping needs no
// action.
void CQuorvaneDlg::HandleRequest(int request) {
  switch (static_cast<InstanceRequest>(request)) {
    case InstanceRequest::kOpen:
      PostWindowMessage({platform::kMsgOpen, platform::kCodeOpen, 0});
      return;
    case InstanceRequest::kKill:
      PostWindowMessage({platform::kMsgKill, kCodeKill, 0});
      return;
    case InstanceRequest::kPing:
      return;
    case InstanceRequest::kReload:
      // Another program changed the keyboard: read it again, as on arrival.
      // Unapplied edits are laid over what it holds now, never dropped by
      // the notice; the user is asked only when they collide.
      if (!session_->KeyboardPresent()) return;
      // With no unapplied edits this is a plain read; otherwise CatchUp lays the pending edits
      // over what the keyboard now holds.
      if (!session_->ApplyPending()) {
        ReadKeyboardAgain();
        return;
      }
      session_->CatchUp([this] {
        const int active = session_->ActiveSlot();
        if (active >= 0) ShowPressedProfile(active);
      });
      return;
  }
}

void CQuorvaneDlg::Restore(const std::string& path) {
  session_->Restore(path, [this] { ShowActiveAssignments(); });
}

void CQuorvaneDlg::Undo() {
  // The session reads the keyboard again after the Undo; the lighting
  // panel reads its records and the user lighting files again.
  session_->Undo([this] {
    const int active = session_->ActiveSlot();
    if (active < 0) return;
    ShowPressedProfile(active);
    ShowActiveAssignments();
    lightingPanel().Read(active, true);
  });
}

// Negative slots are ignored. shownSlot_ remembers the last slot shown.
void CQuorvaneDlg::ShowPressedProfile(int slot) {
  if (slot < 0) return;
  shownSlot_ = slot;
  keyboardView_.ShowPressedProfile(slot);
}

// Does nothing before the busy indicator exists. Each busy start restarts the animation at frame
// 0, so busyFrames_ must not be empty.
void CQuorvaneDlg::ShowBusy(bool busy) {
  if (busyIndicator_ == nullptr) return;
  if (busy) {
    busyFrame_ = 0;
    busyIndicator_->setPixmap(busyFrames_.front());
    busyIndicator_->show();
    busyTimer_->start();
    return;
  }
  // Shown a moment longer, so a short job still shows.
  QTimer::singleShot(100, this, [this] {
    if (session_->Busy()) return;
    busyTimer_->stop();
    busyIndicator_->hide();
  });
}

// The third argument is ignored. For Overwrite, Keep and Cancel, the Yes, No and Cancel buttons
// are relabelled and Cancel is the default. Any answer but Yes or No comes back as kCancel.
platform::MessageAnswer CQuorvaneDlg::ShowMessage(std::string_view text,
                                                  platform::MessageButtons buttons, bool) {
  const QString message = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  switch (buttons) {
    case platform::MessageButtons::kOk:
      skin::Ask(this, message, QString(), QMessageBox::Ok, QMessageBox::Ok);
      return platform::MessageAnswer::kOk;
    case platform::MessageButtons::kYesNo:
    case platform::MessageButtons::kYesNoDefaultNo: {
      const auto defaultButton =
          buttons == platform::MessageButtons::kYesNo ? QMessageBox::Yes : QMessageBox::No;
      return skin::Ask(this, message, QString(), QMessageBox::Yes | QMessageBox::No,
                       defaultButton) == QMessageBox::Yes
                 ? platform::MessageAnswer::kYes
                 : platform::MessageAnswer::kNo;
    }
    case platform::MessageButtons::kOverwriteKeepCancel: {
      const QMessageBox::StandardButton pressed = skin::Ask(
          this, message, QString(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
          QMessageBox::Cancel,
          {{QMessageBox::Yes, QString::fromStdString(settings::Text("KEYBOARD_CHANGED_OVERWRITE"))},
           {QMessageBox::No, QString::fromStdString(settings::Text("KEYBOARD_CHANGED_KEEP"))},
           {QMessageBox::Cancel, QString::fromStdString(settings::Text("PROFILE_CANCLE"))}});
      return pressed == QMessageBox::Yes  ? platform::MessageAnswer::kYes
             : pressed == QMessageBox::No ? platform::MessageAnswer::kNo
                                          : platform::MessageAnswer::kCancel;
    }
  }
  // Reached only for a buttons value the switch does not list.
  return platform::MessageAnswer::kOk;
}

void CQuorvaneDlg::SetApplyPending(bool pending) {
  if (skin::CPngButton* button = Control(kApplyButton)) button->setEnabled(pending);
}

// Only the active slot's keys are on screen, so edits to other areas redraw nothing.
void CQuorvaneDlg::RefreshKeyButton(int area, int /*entry*/) {
  // Every button is redrawn: one walk over the table costs less than
  // finding the one.
  if (area == session_->ActiveSlot()) ShowAssignments(area);
}

// Nothing is drawn before the window is built; later reads refresh the faces.
void CQuorvaneDlg::ShowAssignments(int area) {
  if (built_) keyboardView_.ShowFaces(session_->KeyFaces(area));
}

void CQuorvaneDlg::ShowActiveAssignments() {
  if (session_->KeyboardPresent()) ShowAssignments(session_->ActiveSlot());
}

// Mode 0 with a nonzero icon stores a new normal icon. Mode 1 shows the activity icon and keeps
// the stored one. SetTrayActivity(false) passes mode 0 and icon 0, which shows the stored normal
// icon again.
void CQuorvaneDlg::SetTrayIcon(int mode, int icon) {
  if (mode == 0 && icon != 0) normalIcon_ = icon;
  const int shown = mode == 1 ? kIconActivity : normalIcon_;
  if (tray_) tray_->SetIcon(shown);
}

void CQuorvaneDlg::SetTrayActivity(bool active) {
  SetTrayIcon(active ? 1 : 0, 0);
}

void CQuorvaneDlg::SetProfileButton(std::string_view caption, std::string_view tooltip) {
  // Kept for a window built later.
  profileCaption_ = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
  profileTooltip_ = QString::fromUtf8(tooltip.data(), static_cast<qsizetype>(tooltip.size()));
  if (skin::CPngButton* button = Control(kProfileManagerButton)) {
    button->setText(profileCaption_);
    button->SetTooltip(profileTooltip_, true);
  }
}

// Accepting these keys keeps the base dialog from acting on them.
void CQuorvaneDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do nothing here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  skin::CBaseDialog::keyPressEvent(event);
}

void CQuorvaneDlg::reject() {
  // The close box hides the window; the program runs on in the tray.
  hide();
}

// closing_ makes this run once and also stops OnWindowMessage, the lighting timer read and the
// firmware prompt. options_.closed is called last, after the session's work has ended.
void CQuorvaneDlg::Close() {
  if (closing_) return;
  closing_ = true;
  hide();
  if (dialogs_) dialogs_->HideAll();
  // The tray menu may be the one whose Exit brought us here: it goes once
  // it has finished with that click.
  if (tray_) tray_->Remove();
  // Device work under way ends here, while everything its completion may
  // touch still exists.
  session_->Close();
  if (options_.closed) options_.closed();
}

}  // namespace app
