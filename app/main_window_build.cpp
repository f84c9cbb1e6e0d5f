// The main window built from its skin: the pictures checked at start and
// decoded when it is first shown, the buttons and the panel laid out, the
// texts of the language shown.
#include <QImageReader>
#include <algorithm>

#include "app/main_window.h"
#include "platform/ini_file.h"
#include "settings/language_table.h"
#include "skin/skin_images.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"

namespace app {
namespace {

// The window's own pictures, beside its skin file.
constexpr const char* kWindowPictures[] = {"main_normal.jpg", "main_over.jpg", "main_down.jpg",
                                           "main_disable.jpg"};
// The Flip indicator's alternate set (normal, over) and the sheet of the
// Flip buttons' hover arrows.
constexpr const char* kFlipPictures[] = {"main_color0.jpg", "main_color1.jpg"};
constexpr const char* kArrowSheet = "Arrow.jpg";

}  // namespace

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

}  // namespace app
