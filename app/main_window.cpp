#include "app/main_window.h"

#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/command_menu.h"
#include "app/single_instance.h"
#include "device/device_service.h"
#include "device/keyboard_commands.h"
#include "device/result_codes.h"
#include "device/settings_block.h"
#include "editors/on_screen_keyboard.h"
#include "model/button_table.h"
#include "model/key_description.h"
#include "model/key_table.h"
#include "platform/ini_file.h"
#include "profiles/firmware_handoff.h"
#include "profiles/profile_file.h"
#include "profiles/profile_import.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/file_chooser.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"

namespace app {
namespace {

// Answers given ahead, for a program run by a test: QUORVANE_MESSAGE_ANSWERS
// holds them in order ("ok,cancel,yes,no"); each message is also printed on
// stderr so the test can read what was asked.
MessageSeam AnswersFromEnvironment() {
  const char* list = std::getenv("QUORVANE_MESSAGE_ANSWERS");
  if (list == nullptr) return {};
  auto answers = std::make_shared<QStringList>(QString::fromUtf8(list).split(QLatin1Char(',')));
  return [answers](const QString& text, const QString& caption, QMessageBox::StandardButtons) {
    std::fprintf(stderr, "quorvane: message: %s%s%s\n", caption.toUtf8().constData(),
                 caption.isEmpty() ? "" : ": ", text.toUtf8().constData());
    const QString answer = answers->isEmpty() ? QStringLiteral("ok") : answers->takeFirst();
    if (answer == QLatin1String("cancel")) return QMessageBox::Cancel;
    if (answer == QLatin1String("yes")) return QMessageBox::Yes;
    if (answer == QLatin1String("no")) return QMessageBox::No;
    return QMessageBox::Ok;
  };
}

MessageSeam& Seam() {
  static MessageSeam seam = AnswersFromEnvironment();
  return seam;
}

QString Text(const char* key) {
  return QString::fromStdString(settings::Text(key));
}

QMessageBox::StandardButton Ask(QWidget* parent, const QString& text, const QString& caption,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton) {
  if (Seam()) return Seam()(text, caption, buttons);
  QMessageBox box(QMessageBox::NoIcon, caption, text, buttons, parent);
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

constexpr const char* kFirmwareUpdater = "V0108-PX42T07B-1-US-UK-RTN4K2-20191221";

}  // namespace

void SetMessageSeam(MessageSeam seam) {
  Seam() = std::move(seam);
}

CQuorvaneDlg::CQuorvaneDlg(Options options)
    : skin::CBaseDialog(kMainTemplate, nullptr, options.programFolder + "/" + skin::kMainSkin,
                        options.programFolder + "/Skins"),
      options_(std::move(options)),
      skinFile_(options_.programFolder + "/" + skin::kMainSkin),
      appSettings_(settings::UserRegistry()),
      bridge_(*this) {}

CQuorvaneDlg::~CQuorvaneDlg() {
  Close();
}

skin::CPngButton* CQuorvaneDlg::Control(int id) const {
  const auto found = buttons_.find(id);
  return found == buttons_.end() ? nullptr : found->second;
}

namespace {

// The window's own pictures, beside its skin file.
constexpr const char* kWindowPictures[] = {"main_normal.jpg", "main_over.jpg", "main_down.jpg",
                                           "main_disable.jpg"};
// The Flip indicator's alternate set (normal, over) and the sheet of the
// Flip buttons' hover arrows.
constexpr const char* kFlipPictures[] = {"main_color0.jpg", "main_color1.jpg"};
constexpr const char* kArrowSheet = "Arrow.jpg";

}  // namespace

void CQuorvaneDlg::OnInitDialog() {
  // Loading the service: without it (or one of its exports) nothing works.
  if (!device::LoadDeviceService(options_.programFolder, &api_)) device::EndSilently();
  std::string lockProblem;
  if (const std::string lockPath = device::KeyboardLock::DefaultPath(&lockProblem);
      !lockPath.empty()) {
    keyboardLock_ = std::make_unique<device::KeyboardLock>(lockPath);
  } else {
    std::fprintf(stderr, "quorvane: other programs cannot be kept off the keyboard: %s\n",
                 lockProblem.c_str());
  }
  bridge_.SetApplyRunner([this] { ApplyNow(); });
  link_ = std::make_unique<device::DeviceLink>(api_);
  link_->SetKeyboardLock(keyboardLock_.get());
  transfer_ = std::make_unique<profiles::ProfileTransfer>(
      *link_, store_, defaultMatrix_, bridge_, profiles::ProfileTransfer::DefaultProfileFolder(),
      options_.programFolder);
  if (options_.startInTray) transfer_->SetFirstPresence();
  StartLighting();
  transfer_->ForgetActiveSlot();
  {
    std::lock_guard lock(store_.mutex());
    store_.Empty();
    profiles::CreateEmptyImage(store_, "", 0, true);
  }
  SetApplyPending(false);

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

  setWindowTitle(Text("MAIN_CAPTION"));
  setWindowFlag(Qt::Tool, true);
  tray_ = std::make_unique<CTrayIcon>(options_.programFolder + "/Skins",
                                      [this](int command) { OnCommand(command); });
  connect(&worker_, &DeviceWorker::BusyChanged, this, &CQuorvaneDlg::ShowBusy);
  StartDeviceLink();
  PostWindowMessage({platform::kMsgInit, kCodeInit, 0});
  SendWindowMessage({platform::kMsgLanguage, kCodeLanguage, settings::LanguageIndex()});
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

void CQuorvaneDlg::StartLighting() {
  const std::string profileFolder = transfer_->profileFolder();
  userLightingFiles_ =
      std::make_unique<lighting::UserLightingFiles>(profileFolder, options_.programFolder);
  colours_ =
      std::make_unique<lighting::CustomColours>(*link_, lightingState_, *userLightingFiles_, *this);
  lightingControl_ = std::make_unique<lighting::LightingControl>(
      *link_, lightingState_, profileFolder + "/" + lighting::kUserSettingsFileName, *colours_,
      userLightingFiles_.get());
  lighting::panel::LightingPanel::Hooks hooks;
  hooks.run = [this](std::function<void()> job, std::function<void()> done) {
    worker_.Run(std::move(job), std::move(done));
  };
  hooks.activeSlot = [this] { return transfer_->GetActiveSlot(); };
  hooks.selectActiveProfile = [this] {
    const int active = transfer_->GetActiveSlot();
    return active >= 0 && transfer_->SelectProfile(active) != 0;
  };
  hooks.view = this;
  hooks.lightingModeOff = [this] {
    const int active = transfer_->KeyboardPresent() ? transfer_->GetActiveSlot() : -1;
    if (active >= 0) ShowAssignments(active);
  };
  panel_ = std::make_unique<lighting::panel::LightingPanel>(
      lighting::panel::LightingCore{&lightingState_, lightingControl_.get(), colours_.get()},
      std::move(hooks));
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

void CQuorvaneDlg::StartTimer(int id, int /*periodMilliseconds*/) {
  // The keyboard changed its lighting itself (its own keys): read it again
  // once the event's burst is over. Called from the service's thread.
  if (id != platform::kLightingTimer) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!closing_ && transfer_->KeyboardPresent())
          panel_->Read(lighting::panel::kEditedSlot, false);
      },
      Qt::QueuedConnection);
}

void CQuorvaneDlg::EnsureWindowBuilt() {
  if (built_) return;
  built_ = true;
  skin::CBaseDialog::OnInitDialog();
  const std::string folder = options_.programFolder + "/Skins/";
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    pictures_[i] = Picture(folder + kWindowPictures[i]);
  arrowSheet_ = Picture(folder + kArrowSheet);
  buttons_ = LayOutMainWindow(this, skinFile_,
                              {&pictures_[0], &pictures_[1], &pictures_[2], &pictures_[3]});
  // The Flip buttons show which way Flip turns while the pointer is on them.
  hoverArrow_ = new QLabel(this);
  hoverArrow_->hide();
  for (int id : {kFlipButtonLeft, kFlipButtonRight})
    if (skin::CPngButton* button = Control(id)) button->installEventFilter(this);
  for (const auto& [id, button] : buttons_) {
    const int command = id;
    connect(button, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
  }
  ApplyFlip();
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
  SetApplyPending(applyPending_);
  SetProfileButton(profileCaption_.toStdString(), profileTooltip_.toStdString());
  ShowGKeyBank(channels_ ? channels_->gKeyBank() : 0);
  ShowPressedProfile(shownSlot_);
  if (worker_.Busy()) ShowBusy(true);
  const int active = transfer_->KeyboardPresent() ? transfer_->GetActiveSlot() : -1;
  if (active >= 0) ShowAssignments(active);
  buildImages_.clear();
}

void CQuorvaneDlg::StartDeviceLink() {
  channels_ = std::make_unique<device::StatusChannels>(*link_, bridge_);
  const int count = channels_->Start([this](int present) {
    if (closing_) return;
    // The window opens once this arrival is read: its pictures are decoded
    // meanwhile, off the window's thread.
    if (present != 0 && !built_ && transfer_->OpensWindowOnArrival())
      prefetch_.Start(windowPictures_);
    transfer_->PresenceHandler(present);
  });
  if (count == 0) transfer_->SetFirstPresence();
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
      transfer_->BuildProfileMenu(true);
      bridge_.MarkReady();
      hide();
      // For measuring the start-up: the moment the program is in the tray.
      if (std::getenv("QUORVANE_ANNOUNCE_READY") != nullptr) {
        std::printf("ready\n");
        std::fflush(stdout);
      }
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
      if (message.wParam != kCodeKill) return;
      Close();
      return;
    case platform::kMsgProfilesRead:
      if (message.wParam != platform::kCodeProfilesRead) return;
      ReadKeyboardAgain();
      panel_->Read(lighting::panel::kActiveSlot, true);
      return;
    case platform::kMsgDeviceGone:
      if (about_) about_->hide();
      // Closed without applying: the keyboard it was for is gone.
      if (keyDialog_) keyDialog_->hide();
      if (profileDialog_) profileDialog_->Cancel();
      if (QWidget* effects = panel_->Control(lighting::panel::kEffectList)) effects->setFocus();
      if (skin::CPngButton* first = Control(kFirstProfileButton)) first->setFocus();
      return;
    case platform::kMsgIndicator:
      if (message.wParam != platform::kCodeIndicator) return;
      ShowAssignments(transfer_->GetActiveSlot());
      return;
    case platform::kMsgLanguage:
      if (message.wParam != kCodeLanguage) return;
      languageIndex_ = static_cast<int>(message.lParam);
      SetTexts(languageIndex_);
      panel_->SetTexts(languageIndex_);
      if (about_) about_->SetTexts(languageIndex_);
      if (keyDialog_)
        skin::PostWindowMessage(keyDialog_.get(), message.id, message.wParam, message.lParam);
      return;
    case skin::kMsgSliderPosition:
      panel_->OnSliderPosition(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
      return;
    default:
      skin::CBaseDialog::OnWindowMessage(message);
  }
}

void CQuorvaneDlg::ReadKeyboardAgain() {
  changedElsewhere_ = false;
  // The read takes hundreds of transactions: off the window's thread.
  // The profile menu and button follow the keyboard's active profile.
  worker_.Run(
      [this] {
        transfer_->ReloadFromDevice(false);
        transfer_->BuildProfileMenu(false);
      },
      [this] {
        const int active = transfer_->GetActiveSlot();
        if (active >= 0) ShowPressedProfile(active);
        OfferHandOffBackup();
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
  if (!transfer_->KeyboardPresent()) {
    ShowMessage(settings::Text("MAIN_NO_DEVICE_PROMPT"), platform::MessageButtons::kOk, false);
    return;
  }
  EnsureWindowBuilt();
  setWindowFlag(Qt::Tool, false);
  showNormal();
  raise();
  activateWindow();
  if (!options_.screenshot.empty()) SaveScreenshotWhenRead();
}

void CQuorvaneDlg::SaveScreenshotWhenRead() {
  // After the read under way, and a moment for the window to be drawn.
  worker_.Run([] {},
              [this] {
                QTimer::singleShot(500, this, [this] {
                  const QString path = QString::fromStdString(options_.screenshot);
                  if (grab().save(path, "PNG"))
                    std::printf("%s\n", options_.screenshot.c_str());
                  else
                    std::fprintf(stderr, "quorvane: cannot save %s\n", options_.screenshot.c_str());
                  std::fflush(stdout);
                  Close();
                });
              });
}

void CQuorvaneDlg::CheckFirmware() {
  if (options_.startInTray) return;
  auto version = std::make_shared<uint16_t>(0);
  worker_.Run(
      [this, version] {
        device::SettingsBlock block{};
        if (device::ReadSettingsBlock(*link_, block) == device::kResultOk)
          *version = device::FirmwareVersion(block);
      },
      [this, version] {
        if (*version == 0 || *version >= kLowestFirmware) return;
        QThread::msleep(10);
        const auto answer = Ask(this, QStringLiteral("Die aktuelle Version ist zu niedrig!"),
                                QStringLiteral("Aktualisierung der Version"),
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        // Cancel ends the program at once, without the Close steps.
        if (answer != QMessageBox::Ok) _exit(0);
        QThread::msleep(10);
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
      if (!transfer_->KeyboardPresent()) return;
      changedElsewhere_ = true;
      if (applyPending_ &&
          ShowMessage(settings::Text("MAIN_KEYBOARD_CHANGED_PROMPT"),
                      platform::MessageButtons::kYesNo, false) == platform::MessageAnswer::kNo)
        return;
      ReadKeyboardAgain();
      return;
  }
}

void CQuorvaneDlg::OnCommand(int command) {
  if (closing_) return;
  if (command >= kFirstProfileButton && command < kFirstProfileButton + 3) {
    ProfileButton(command - kFirstProfileButton);
    return;
  }
  // Key clicks in lighting mode colour keys (the G keys go to key
  // assignment; a key without a colour changes nothing).
  if (panel_->LightingMode() &&
      (model::KeyButtonOfControl(command).has_value() || command == model::kFnButtonId ||
       (command >= model::kFirstDKeyButtonId && command <= model::kLastDKeyButtonId))) {
    panel_->PaintKey(command);
    return;
  }
  // Otherwise a key (and a G key always) opens the key assignment dialog.
  if (model::KeyButtonOfControl(command).has_value() || model::GKeyNumberOfControl(command) != 0) {
    OpenKeyDialog(command);
    return;
  }
  if (command >= profiles::kMenuDefaultCommand && command <= profiles::kMenuDefaultCommand + 200) {
    worker_.Run(
        [this, command] { transfer_->SelectProfile(command - profiles::kMenuFirstSlotCommand); },
        [this] {
          const int active = transfer_->GetActiveSlot();
          if (active >= 0) ShowPressedProfile(active);
        });
    return;
  }
  switch (command) {
    case kTrayOpenCommand:
      Open();
      return;
    case kMenuButton:
      PopupCommandMenu(this, QStringLiteral("main_menu"), MainMenuEntries(languageIndex_),
                       QCursor::pos(), [this](int chosen) { OnCommand(chosen); });
      return;
    case kProfileMenuControl:
      raise();
      activateWindow();
      PopupCommandMenu(this, QStringLiteral("profile_menu"), ProfileMenuEntries(transfer_->menu()),
                       QCursor::pos(), [this](int chosen) { OnCommand(chosen); });
      return;
    case kRestoreCommand:
      ImportProfile();
      return;
    case kBackupCommand:
      ExportProfile();
      return;
    case kUpdateCommand:
      OpenUpdateDialog();
      return;
    case kExitCommand:
      Close();
      return;
    case kTrayAboutCommand:
      ShowAbout();
      return;
    case kLinkButton:
      QDesktopServices::openUrl(QUrl(linkAddress_));
      return;
    case kTrayExitCommand:
    case kCloseButton:
      Close();
      return;
    case kOkButton:
      Apply();
      hide();
      return;
    case kCancelButton:
      hide();
      return;
    case kApplyButton:
      Apply();
      return;
    case kDefaultButton:
      RestoreDefaults();
      return;
    case kProfileManagerButton:
      OpenProfileDialog();
      return;
    case kMacroButton:
      // The macro editor: the key assignment dialog with only its macro
      // page, working on G9 of the bank shown.
      OpenKeyDialog(editors::kMacroOnlyButton);
      return;
    case kMinimiseButton:
      showMinimized();
      return;
    case kHelpButton:
      QDesktopServices::openUrl(
          QUrl::fromLocalFile(QString::fromStdString(options_.programFolder + "/Help/index.html")));
      return;
    case kFlipButtonLeft:
    case kFlipButtonRight:
      appSettings_.WriteFlip(appSettings_.ReadFlip() == 0 ? 1 : 0);
      ApplyFlip();
      return;
    default:
      return;
  }
}

void CQuorvaneDlg::Apply() {
  // Input that would change the store waits for the worker; Apply is queued
  // behind whatever it does.
  worker_.Run([this] { ApplyNow(); });
}

int CQuorvaneDlg::ApplyNow() {
  if (!bridge_.IsApplyPending()) return 1;
  // Never write over a change another program made and this one has not
  // read: ask again whether to read it.
  if (changedElsewhere_) {
    if (bridge_.ShowMessage(settings::Text("MAIN_KEYBOARD_CHANGED_PROMPT"),
                            platform::MessageButtons::kYesNo,
                            false) == platform::MessageAnswer::kYes) {
      changedElsewhere_ = false;
      transfer_->ReloadFromDevice(false);
    }
    return 0;
  }
  std::lock_guard lock(store_.mutex());
  if (!transfer_->CanWriteKeyboard()) {
    // Refused with "KEYBOARD_READ_FAILED"; then the keyboard is read again.
    transfer_->ApplyStoreToDevice(false);
    transfer_->ReloadFromDevice(false);
    return 0;
  }
  const int saved = transfer_->SaveWorkingFile(false);
  const int applied = transfer_->ApplyStoreToDevice(false);
  if (saved != 0 && applied != 0) bridge_.SetApplyPending(false);
  return applied;
}

void CQuorvaneDlg::OpenKeyDialog(int buttonId) {
  if (!transfer_->KeyboardPresent() || closing_) return;
  if (!keyDialog_) {
    editors::CompositeHost host;
    host.store = &store_;
    host.activeSlot = [this] { return transfer_->GetActiveSlot(); };
    host.gKeyBank = [this] { return channels_ ? channels_->gKeyBank() : 0; };
    host.applied = [this](bool macrosChanged) {
      // Deleting or reordering macros moves the slots that the other
      // profiles' macro keys point at: those key maps are written too.
      if (macrosChanged) transfer_->RequestAllProfiles();
      const int active = transfer_->GetActiveSlot();
      if (active >= 0) ShowAssignments(active);
      SetApplyPending(true);
    };
    host.window = this;
    host.askYesNo = [this](const QString& text) {
      return ShowMessage(text.toStdString(), platform::MessageButtons::kYesNoDefaultNo, false) ==
             platform::MessageAnswer::kYes;
    };
    host.tell = [this](const QString& text) {
      ShowMessage(text.toStdString(), platform::MessageButtons::kOk, false);
    };
    host.macroCapacity = [this] { return transfer_->macroCapacity(); };
    host.startOnScreenKeyboard = editors::StartOnScreenKeyboard;
    keyDialog_ =
        std::make_unique<editors::CompositeDialog>(options_.programFolder, std::move(host), this);
  }
  skin::CPngButton* button = Control(buttonId);
  const QRect onScreen =
      button != nullptr ? QRect(button->mapToGlobal(QPoint(0, 0)), button->size()) : QRect();
  keyDialog_->OpenForButton(buttonId, onScreen);
}

void CQuorvaneDlg::OpenProfileDialog() {
  if (!transfer_->KeyboardPresent() || closing_) return;
  if (!profileDialog_) {
    profiles::ProfileHost host;
    host.transfer = transfer_.get();
    host.store = &store_;
    host.tell = [this](const QString& text) {
      ShowMessage(text.toStdString(), platform::MessageButtons::kOk, false);
    };
    host.askYesNo = [this](const QString& text) {
      return ShowMessage(text.toStdString(), platform::MessageButtons::kYesNoDefaultNo, false) ==
             platform::MessageAnswer::kYes;
    };
    host.run = [this](std::function<void()> work, std::function<void()> done) {
      worker_.Run(std::move(work), std::move(done));
    };
    host.applyPending = [this] { return applyPending_; };
    host.applyMainWindow = [this] { Apply(); };
    host.setApplyPending = [this](bool pending) { SetApplyPending(pending); };
    host.applied = [this] {
      // As after any read of the keyboard: its active profile and lighting.
      const int active = transfer_->GetActiveSlot();
      if (active >= 0) ShowPressedProfile(active);
      panel_->Read(lighting::panel::kActiveSlot, true);
    };
    host.help = [this] { OnCommand(kHelpButton); };
    profileDialog_ = std::make_unique<profiles::CQuorvane_DlgProfile>(options_.programFolder,
                                                                      std::move(host), this);
  }
  profileDialog_->Open();
}

void CQuorvaneDlg::RestoreDefaults() {
  if (ShowMessage(settings::Text("MAIN_PROMPT_DEFAULT"), platform::MessageButtons::kYesNoDefaultNo,
                  false) != platform::MessageAnswer::kYes)
    return;
  // In order on the worker: the keys of the active profile, the lighting
  // when lighting mode is on, then Apply.
  const int bank = channels_ ? channels_->gKeyBank() : 0;
  worker_.Run(
      [this, bank] { store_.ResetActiveProfileKeys(transfer_->GetActiveSlot(), bank, bridge_); });
  if (panel_->LightingMode()) panel_->RestoreDefaults();
  Apply();
}

void CQuorvaneDlg::Restore(const std::string& path) {
  worker_.Run([this, path] { profiles::ImportProfileFile(*transfer_, store_, bridge_, path); },
              [this] {
                const int active = transfer_->GetActiveSlot();
                if (active >= 0) ShowAssignments(active);
              });
}

namespace {

skin::FileRequest ProfileFileRequest(const std::string& folder, bool save) {
  skin::FileRequest request;
  request.save = save;
  request.folder = QString::fromStdString(folder);
  request.initialName = QStringLiteral("*.fwc");
  request.filter = QStringLiteral("(*.fwc);;(*.*)");
  request.defaultSuffix = QStringLiteral("fwc");
  return request;
}

}  // namespace

void CQuorvaneDlg::ImportProfile() {
  if (!transfer_->KeyboardPresent() || worker_.Busy()) return;
  transfer_->EnsureProfileFolder();
  const QString path =
      skin::ChooseFile(this, ProfileFileRequest(transfer_->profileFolder(), false));
  if (!path.isEmpty()) Restore(path.toStdString());
}

void CQuorvaneDlg::ExportProfile() {
  if (worker_.Busy()) return;
  transfer_->EnsureProfileFolder();
  const QString path = skin::ChooseFile(this, ProfileFileRequest(transfer_->profileFolder(), true));
  if (path.isEmpty()) return;
  auto error = std::make_shared<std::string>();
  worker_.Run(
      [this, path, error] {
        if (profiles::SaveProfileFile(store_, true, path.toStdString(), error.get()) ==
            profiles::kProfileOk)
          error->clear();
        else
          *error = "cannot write " + path.toStdString() + (error->empty() ? "" : ": " + *error);
      },
      [this, error] {
        // A failed backup is said: the old file, if any, is as it was.
        if (!error->empty())
          ShowMessage(settings::FormatWithString(settings::Text("EXTRA_BACKUP_FAILED"), *error),
                      platform::MessageButtons::kOk, false);
      });
}

void CQuorvaneDlg::OpenUpdateDialog() {
  if (closing_) return;
  if (!updateDialog_) {
    profiles::UpdateHost host;
    host.tell = [this](const QString& text) {
      ShowMessage(text.toStdString(), platform::MessageButtons::kOk, false);
    };
    host.run = [this](std::function<void()> work, std::function<void()> done) {
      worker_.Run(std::move(work), std::move(done));
    };
    host.backUp = [this](const std::string& path) {
      return profiles::SaveProfileFile(store_, true, path) == profiles::kProfileOk;
    };
    host.handOver = [this] {
      return profiles::HandOverToUpdater(*transfer_, *link_, appSettings_, std::chrono::seconds(3),
                                         std::time(nullptr));
    };
    host.updateStarted = [this](const std::string& backup) {
      ShowMessage(settings::FormatWithString(settings::Text("EXTRA_FIRMWARE_BACKUP"), backup),
                  platform::MessageButtons::kOk, false);
    };
    updateDialog_ = std::make_unique<profiles::CQuorvane_DlgUpdate>(options_.programFolder,
                                                                    std::move(host), this);
  }
  updateDialog_->show();
  updateDialog_->raise();
}

void CQuorvaneDlg::OfferHandOffBackup() {
  const std::string backup = profiles::PendingHandOffBackup(appSettings_);
  // Asked once the keyboard's configuration has been read.
  if (backup.empty() || !transfer_->CanWriteKeyboard()) return;
  profiles::ForgetHandOff(appSettings_);
  if (!profiles::DiffersFromBackup(transfer_->WorkingFilePath(0), backup)) return;
  if (ShowMessage(
          settings::FormatWithString(settings::Text("EXTRA_FIRMWARE_RESTORE_PROMPT"), backup),
          platform::MessageButtons::kYesNo, false) == platform::MessageAnswer::kYes)
    Restore(backup);
}

void CQuorvaneDlg::RunApplyCommand() {
  // On the window's thread only when nothing runs it on the worker.
  Apply();
}

void CQuorvaneDlg::ProfileButton(int slot) {
  // The profile's lighting first, then lighting mode off, then the switch.
  panel_->Read(slot, true);
  panel_->LeaveLightingMode();
  // Queued behind what the worker does: it waits for a read under way.
  worker_.Run(
      [this, slot] {
        if (transfer_->GetActiveSlot() != slot) transfer_->SelectProfile(slot);
      },
      [this] {
        const int active = transfer_->GetActiveSlot();
        if (active >= 0) ShowPressedProfile(active);
      });
}

void CQuorvaneDlg::ShowPressedProfile(int slot) {
  shownSlot_ = slot;
  for (int s = 0; s < 3; ++s)
    if (skin::CPngButton* button = Control(kFirstProfileButton + s))
      button->SetSelected(s == slot, true);
}

void CQuorvaneDlg::ShowAbout() {
  if (!about_) about_ = std::make_unique<CAboutBox>(linkAddress_, QStringLiteral(QUORVANE_VERSION));
  if (about_->isVisible()) return;
  about_->SetTexts(languageIndex_);
  about_->show();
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
    if (worker_.Busy()) return;
    busyTimer_->stop();
    busyIndicator_->hide();
  });
}

void CQuorvaneDlg::ShowFrame(int controlId, lighting::Colour colour) {
  // The lighting core paints from the device worker.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, controlId, colour] { ShowFrame(controlId, colour); }, Qt::QueuedConnection);
    return;
  }
  if (skin::CPngButton* button = Control(controlId)) {
    button->SetFrameMode(
        true, QColor(lighting::Red(colour), lighting::Green(colour), lighting::Blue(colour)));
    if (previewDrawing_) update(button->geometry());
  }
}

namespace {

// The buttons whose frames the live preview colours: the button table's
// keys and the Fn key (the G keys keep their captions and stay buttons).
template <typename Visit>
void ForPreviewKeys(Visit visit) {
  for (const model::KeyButton& row : model::KeyButtons()) visit(row.controlId);
  visit(model::kFnButtonId);
}

}  // namespace

void CQuorvaneDlg::PreviewAnimating(bool on) {
  if (on == previewDrawing_) return;
  previewDrawing_ = on;
  // A hundred button repaints per step cost Qt far more than the window
  // drawing the frames over its own background, which shows the keys'
  // faces already. Key clicks do nothing while an effect animates.
  QRect keys;
  ForPreviewKeys([&](int id) {
    if (skin::CPngButton* button = Control(id)) {
      button->setVisible(!on);
      keys |= button->geometry();
    }
  });
  update(keys);
}

void CQuorvaneDlg::paintEvent(QPaintEvent* event) {
  skin::CBaseDialog::paintEvent(event);
  if (!previewDrawing_) return;
  QPainter painter(this);
  ForPreviewKeys([&](int id) {
    const skin::CPngButton* button = Control(id);
    if (button != nullptr && button->InFrameMode() && event->rect().intersects(button->geometry()))
      skin::DrawFrame(painter, button->geometry(), button->FrameColour());
  });
}

void CQuorvaneDlg::ShowFrames(std::span<const lighting::KeyView::FrameChange> changes) {
  // One repaint of the rectangle around them: a hundred separate ones
  // cost Qt far more in region arithmetic than in drawing.
  QRect changed;
  for (const lighting::KeyView::FrameChange& change : changes) {
    skin::CPngButton* button = Control(change.controlId);
    if (button == nullptr) continue;
    if (change.colour) {
      const lighting::Colour c = *change.colour;
      button->SetFrameMode(true, QColor(lighting::Red(c), lighting::Green(c), lighting::Blue(c)),
                           false);
    } else {
      button->SetFrameMode(false, QColor(0, 0, 0), false);
      button->SetSelected(false, false);
    }
    changed |= button->geometry();
  }
  if (!changed.isEmpty()) update(changed);
}

void CQuorvaneDlg::ClearFrame(int controlId) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, controlId] { ClearFrame(controlId); }, Qt::QueuedConnection);
    return;
  }
  if (skin::CPngButton* button = Control(controlId)) {
    button->SetFrameMode(false, QColor(0, 0, 0));
    button->SetSelected(false, true);
    if (previewDrawing_) update(button->geometry());
  }
}

void CQuorvaneDlg::ApplyFlip() {
  const bool flipped = appSettings_.ReadFlip() != 0;
  for (int id = 1010; id <= 1013; ++id)
    if (skin::CPngButton* button = Control(id)) button->setEnabled(!flipped);
  for (int id = model::kFirstDKeyButtonId; id <= model::kLastDKeyButtonId; ++id)
    if (skin::CPngButton* button = Control(id)) button->setEnabled(flipped);
  if (skin::CPngButton* indicator = Control(kFlipIndicator)) {
    if (flipped && flipPictures_[0].isNull()) {
      const std::string folder = options_.programFolder + "/Skins/";
      for (std::size_t i = 0; i < flipPictures_.size(); ++i)
        flipPictures_[i] = Picture(folder + kFlipPictures[i]);
    }
    const bool alternate = flipped;
    indicator->SetStateImages(alternate ? &flipPictures_[0] : &pictures_[0],
                              alternate ? &flipPictures_[1] : &pictures_[1], &pictures_[2],
                              &pictures_[3], &pictures_[0], true);
  }
  if (hoverArrow_ != nullptr && hoverArrow_->isVisible()) {
    for (int id : {kFlipButtonLeft, kFlipButtonRight})
      if (skin::CPngButton* button = Control(id); button != nullptr && button->underMouse())
        ShowFlipArrow(id);
  }
}

void CQuorvaneDlg::ShowFlipArrow(int button) {
  // With Flip on the arrows point up (back to F1..F4), otherwise down.
  const bool flipped = appSettings_.ReadFlip() != 0;
  const bool left = button == kFlipButtonLeft;
  const std::string sprite =
      std::string(flipped ? "UP_ARROW_" : "DOWN_ARROW_") + (left ? "LEFT" : "RIGHT") + "1";
  const skin::SkinRect from = skin::ReadSkinRect(skinFile_, skin::kButtonSection2, sprite);
  const skin::SkinRect at =
      skin::ReadSkinRect(skinFile_, skin::kButtonSection2, left ? "LEFT_ARROW" : "RIGHT_ARROW");
  hoverArrow_->setPixmap(arrowSheet_.copy(from.left, from.top, from.width, from.height));
  hoverArrow_->setGeometry(at.left, at.top, from.width, from.height);
  hoverArrow_->show();
  hoverArrow_->raise();
}

bool CQuorvaneDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    for (int id : {kFlipButtonLeft, kFlipButtonRight}) {
      if (watched != Control(id)) continue;
      if (event->type() == QEvent::Enter)
        ShowFlipArrow(id);
      else
        hoverArrow_->hide();
    }
  }
  return skin::CBaseDialog::eventFilter(watched, event);
}

platform::MessageAnswer CQuorvaneDlg::ShowMessage(std::string_view text,
                                                  platform::MessageButtons buttons, bool) {
  const QString message = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  switch (buttons) {
    case platform::MessageButtons::kOk:
      Ask(this, message, QString(), QMessageBox::Ok, QMessageBox::Ok);
      return platform::MessageAnswer::kOk;
    case platform::MessageButtons::kYesNo:
      return Ask(this, message, QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
                     QMessageBox::Yes
                 ? platform::MessageAnswer::kYes
                 : platform::MessageAnswer::kNo;
    case platform::MessageButtons::kYesNoDefaultNo:
      return Ask(this, message, QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
                     QMessageBox::Yes
                 ? platform::MessageAnswer::kYes
                 : platform::MessageAnswer::kNo;
  }
  return platform::MessageAnswer::kOk;
}

void CQuorvaneDlg::SetApplyPending(bool pending) {
  applyPending_ = pending;
  if (skin::CPngButton* button = Control(kApplyButton)) button->setEnabled(pending);
}

void CQuorvaneDlg::RefreshKeyButton(int area, int /*entry*/) {
  // Every button is redrawn: one walk over the table costs less than
  // finding the one.
  if (area == transfer_->GetActiveSlot()) ShowAssignments(area);
}

void CQuorvaneDlg::ShowAssignments(int area) {
  if (!model::ValidArea(area)) return;
  std::lock_guard lock(store_.mutex());
  for (const model::KeyButton& row : model::KeyButtons()) {
    skin::CPngButton* button = Control(row.controlId);
    if (button == nullptr) continue;
    const model::KeyAction action = store_.ActionAt(area, model::SlotOfCode(row.code));
    button->SetSelected(action.type != model::kActionDefault, true);
    button->SetTooltip(
        QString::fromStdString(model::DescribeKey(row.code, 0, action, store_.Macros())), true);
  }
  const int bank = channels_ ? channels_->gKeyBank() : 0;
  for (int g = 0; g < model::kGKeysPerBank; ++g) {
    skin::CPngButton* button = Control(model::kGKeyButtonIds[static_cast<std::size_t>(g)]);
    if (button == nullptr) continue;
    const int entry = model::kFirstGKeyEntry + bank * model::kGKeysPerBank + g;
    const model::KeyAction action = store_.ActionAt(area, entry);
    button->SetSelected(action.type != model::kActionDefault, true);
    button->SetTooltip(QString::fromStdString(model::DescribeKey(
                           static_cast<model::KeyCode>(model::kFirstGKey + bank * 9 + g),
                           bank * 9 + g + 1, action, store_.Macros())),
                       true);
  }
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

void CQuorvaneDlg::ShowGKeyBank(int bank) {
  for (int g = 0; g < 5; ++g)
    if (skin::CPngButton* button = Control(model::kGKeyButtonIds[static_cast<std::size_t>(g)]))
      button->setText(QStringLiteral("%1%2").arg(bank == 0 ? 'A' : 'B').arg(g + 1));
  for (int g = 5; g < 9; ++g)
    if (skin::CPngButton* button = Control(model::kGKeyButtonIds[static_cast<std::size_t>(g)]))
      button->setText(QString());
  if (skin::CPngButton* button = Control(kBankButton)) button->SetSelected(bank != 0, true);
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
  if (about_) about_->hide();
  if (tray_) tray_->Remove();
  // Device work under way ends here, while everything its completion may
  // touch still exists.
  worker_.Stop();
  disconnect(&worker_, nullptr, this, nullptr);
  // The presence worker may be waiting for this thread to handle a message:
  // keep handling them while it stops.
  if (channels_) {
    std::atomic<bool> stopped = false;
    std::thread stopper([&] {
      channels_.reset();
      stopped = true;
    });
    while (!stopped) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    stopper.join();
  }
  {
    std::lock_guard lock(store_.mutex());
    store_.Empty();
  }
  if (options_.closed) options_.closed();
}

}  // namespace app
