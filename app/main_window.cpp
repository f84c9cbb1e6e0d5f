#include "app/main_window.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <cstdio>

#include "app/single_instance.h"
#include "platform/ini_file.h"
#include "settings/language_table.h"
#include "skin/message_box.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"

namespace app {
namespace {

QString Text(const char* key) {
  return QString::fromStdString(settings::Text(key));
}

// The window's own pictures, beside its skin file.
constexpr const char* kWindowPictures[] = {"main_normal.jpg", "main_over.jpg", "main_down.jpg",
                                           "main_disable.jpg"};
// The Flip indicator's alternate set (normal, over) and the sheet of the
// Flip buttons' hover arrows.
constexpr const char* kFlipPictures[] = {"main_color0.jpg", "main_color1.jpg"};
constexpr const char* kArrowSheet = "Arrow.jpg";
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

CQuorvaneDlg::~CQuorvaneDlg() {
  Close();
}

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
  PostWindowMessage({platform::kMsgInit, kCodeInit, 0});
  SendWindowMessage({platform::kMsgLanguage, kCodeLanguage, settings::LanguageIndex()});
}

void CQuorvaneDlg::MakePanel() {
  lighting::panel::LightingPanel::Hooks hooks;
  hooks.services = Services();
  KeyboardSession& session = *session_;
  hooks.activeSlot = [&session] { return session.transfer().GetActiveSlot(); };
  hooks.selectActiveProfile = [&session] {
    const int active = session.transfer().GetActiveSlot();
    return active >= 0 && session.transfer().SelectProfile(active) != 0;
  };
  hooks.view = &keyboardView_;
  hooks.lightingModeOff = [this] { ShowActiveAssignments(); };
  panel_ =
      std::make_unique<lighting::panel::LightingPanel>(session_->lightingCore(), std::move(hooks));
}

void CQuorvaneDlg::CheckPictures() {
  // A picture that cannot be read ends the program now, as it always did;
  // decoding them waits until the window is first shown, since the program
  // mostly lives in the tray.
  const std::string folder = options_.programFolder + "/Skins/";
  // In the order the window's building needs them, each once.
  std::vector<std::string>& pictures = windowPictures_;
  const skin::ScreenImages screen = skin::ReadScreen(skinFile_);
  auto add = [&](const std::string& name) {
    const std::string path = folder + name;
    if (std::find(pictures.begin(), pictures.end(), path) == pictures.end())
      pictures.push_back(path);
  };
  add(screen.background);
  add(screen.mask.empty() ? screen.background : screen.mask);
  for (const char* name : kWindowPictures) add(name);
  add(kArrowSheet);
  for (int frame = 1; frame <= 10; ++frame) add("jdt" + std::to_string(frame) + ".bmp");
  for (const std::string& name : lighting::panel::LightingPanel::PictureNames()) add(name);
  // The Flip indicator's alternate set is checked now but decoded when Flip
  // is first on.
  std::vector<std::string> checked = pictures;
  for (const char* name : kFlipPictures) checked.push_back(folder + name);
  for (const std::string& path : checked)
    if (!QImageReader(QString::fromStdString(path)).canRead()) skin::EndProcessQuietly();
  linkAddress_ = QString::fromStdString(
      platform::CutToCharacters(screen.link, platform::kIniValueCapacity - 1));
  if (linkAddress_.isEmpty()) linkAddress_ = QStringLiteral("https://quorvane.invalid/");
}

QImage CQuorvaneDlg::DecodePicture(const std::string& path) {
  // The background is also the normal state picture: decoded once.
  if (const auto found = buildImages_.find(path); found != buildImages_.end()) return found->second;
  return buildImages_[path] = prefetch_.Take(path);
}

QPixmap CQuorvaneDlg::Picture(const std::string& path) {
  const QImage image = DecodePicture(path);
  if (image.isNull()) skin::EndProcessQuietly();
  return QPixmap::fromImage(image);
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

void CQuorvaneDlg::paintEvent(QPaintEvent* event) {
  skin::CBaseDialog::paintEvent(event);
  if (!built_) return;
  QPainter painter(this);
  keyboardView_.Paint(painter, event->rect());
}

void CQuorvaneDlg::StartTimer(int id, int /*periodMilliseconds*/) {
  // The keyboard changed its lighting itself (its own keys): read it again
  // once the event's burst is over.
  if (id == platform::kLightingTimer && !closing_ && session_->KeyboardPresent())
    panel_->Read(lighting::panel::kEditedSlot, false);
}

void CQuorvaneDlg::EnsureWindowBuilt() {
  if (built_) return;
  built_ = true;
  skin::CBaseDialog::OnInitDialog();
  const std::string folder = options_.programFolder + "/Skins/";
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    pictures_[i] = Picture(folder + kWindowPictures[i]);
  buttons_ = LayOutMainWindow(this, skinFile_,
                              {&pictures_[0], &pictures_[1], &pictures_[2], &pictures_[3]});
  KeyboardView::Parts parts;
  parts.window = this;
  parts.skinFile = skinFile_;
  parts.buttons = &buttons_;
  parts.pictures = {&pictures_[0], &pictures_[1], &pictures_[2], &pictures_[3]};
  parts.arrowSheet = Picture(folder + kArrowSheet);
  parts.flipPictures = [this, folder] {
    return std::array<QPixmap, 2>{Picture(folder + kFlipPictures[0]),
                                  Picture(folder + kFlipPictures[1])};
  };
  parts.readFlip = [this] { return session_->appSettings().ReadFlip(); };
  keyboardView_.Attach(std::move(parts));
  for (const auto& [id, button] : buttons_) {
    const int command = id;
    connect(button, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
  }
  keyboardView_.ApplyFlip();
  if (skin::CPngButton* button = Control(kLinkButton)) button->SetTooltip(linkAddress_, true);
  panel_->Build(this, skinFile_,
                [this, folder](const std::string& name) { return Picture(folder + name); },
                {&pictures_[0], &pictures_[1], &pictures_[2], &pictures_[3]});
  // The busy indicator: ten pictures in turn every 50 ms while device work
  // runs, hidden otherwise.
  busyIndicator_ = new QLabel(this);
  skin::PlaceControl(busyIndicator_, skinFile_, skin::kButtonSection, "CONTROL_JDTStatic");
  for (int frame = 1; frame <= 10; ++frame)
    busyFrames_.push_back(Picture(folder + "jdt" + std::to_string(frame) + ".bmp"));
  busyIndicator_->hide();
  busyTimer_ = new QTimer(this);
  busyTimer_->setInterval(50);
  connect(busyTimer_, &QTimer::timeout, this, [this] {
    busyFrame_ = (busyFrame_ + 1) % static_cast<int>(busyFrames_.size());
    busyIndicator_->setPixmap(busyFrames_[static_cast<std::size_t>(busyFrame_)]);
  });
  // What the window would have shown had it been there all along.
  SetTexts(languageIndex_);
  SetApplyPending(session_->ApplyPending());
  SetProfileButton(profileCaption_.toStdString(), profileTooltip_.toStdString());
  keyboardView_.ShowGKeyBank(session_->GKeyBank());
  ShowPressedProfile(shownSlot_);
  if (session_->Busy()) ShowBusy(true);
  ShowActiveAssignments();
  buildImages_.clear();
}

void CQuorvaneDlg::SendWindowMessage(const platform::WindowMessage& message) {
  OnWindowMessage(message);
}

void CQuorvaneDlg::PostWindowMessage(const platform::WindowMessage& message) {
  skin::PostWindowMessage(this, message.id, message.wParam, message.lParam);
}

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

void CQuorvaneDlg::ReadKeyboardAgain() {
  session_->ReadKeyboard([this] {
    const int active = session_->ActiveSlot();
    if (active >= 0) ShowPressedProfile(active);
  });
}

void CQuorvaneDlg::SetTexts(int languageIndex) {
  auto text = [languageIndex](const char* key) {
    return QString::fromStdString(settings::LookupText(key, languageIndex));
  };
  const struct {
    int id;
    const char* key;
  } captions[] = {{kFirstProfileButton, "PROFILE_1"},     {kFirstProfileButton + 1, "PROFILE_2"},
                  {kFirstProfileButton + 2, "PROFILE_3"}, {kMacroButton, "PROFILE_MACRO"},
                  {kDefaultButton, "PROFILE_DEFAULT"},    {kOkButton, "PROFILE_OK"},
                  {kCancelButton, "PROFILE_CANCLE"},      {kApplyButton, "PROFILE_APPLY"}};
  for (const auto& caption : captions)
    if (skin::CPngButton* button = Control(caption.id)) button->setText(text(caption.key));
  const struct {
    int id;
    const char* key;
  } tips[] = {{kMinimiseButton, "MAIN_MINIMIZE_PROMPT"},
              {kMenuButton, "MAIN_MENU_PROMPT"},
              {kCloseButton, "MAIN_CLOSE_PROMPT"},
              {kHelpButton, "MAIN_HELP_PROMPT"}};
  for (const auto& tip : tips)
    if (skin::CPngButton* button = Control(tip.id)) button->SetTooltip(text(tip.key), true);
}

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
      // Another program changed the keyboard: read it again, as on arrival,
      // unless the user keeps unapplied edits for now. Those then cannot be
      // applied until the keyboard has been read again.
      if (!session_->KeyboardPresent()) return;
      session_->NoteChangedElsewhere();
      if (session_->ApplyPending() &&
          ShowMessage(settings::Text("MAIN_KEYBOARD_CHANGED_PROMPT"),
                      platform::MessageButtons::kYesNo, false) == platform::MessageAnswer::kNo)
        return;
      ReadKeyboardAgain();
      return;
  }
}

void CQuorvaneDlg::Restore(const std::string& path) {
  session_->Restore(path, [this] { ShowActiveAssignments(); });
}

void CQuorvaneDlg::ShowPressedProfile(int slot) {
  if (slot < 0) return;
  shownSlot_ = slot;
  keyboardView_.ShowPressedProfile(slot);
}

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
  }
  return platform::MessageAnswer::kOk;
}

void CQuorvaneDlg::SetApplyPending(bool pending) {
  if (skin::CPngButton* button = Control(kApplyButton)) button->setEnabled(pending);
}

void CQuorvaneDlg::RefreshKeyButton(int area, int /*entry*/) {
  // Every button is redrawn: one walk over the table costs less than
  // finding the one.
  if (area == session_->ActiveSlot()) ShowAssignments(area);
}

void CQuorvaneDlg::ShowAssignments(int area) {
  if (built_) keyboardView_.ShowFaces(session_->KeyFaces(area));
}

void CQuorvaneDlg::ShowActiveAssignments() {
  if (session_->KeyboardPresent()) ShowAssignments(session_->ActiveSlot());
}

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
