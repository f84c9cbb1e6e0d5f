/*
 * Builds the lighting panel's widgets from the skin file and keeps them in controls_ by id. Every
 * user action goes through Change, and every profile read goes through Read. Both hand
 * hooks_.services.run two functions: the first works on the core and fills a shared PanelView
 * through TakeView, and the second copies that view into shown_ and refreshes. Refresh and its
 * helpers read only shown_, so the widgets show the last view taken, never the live core state.
 * Refresh ends by feeding the preview, which runs only while the window is shown and lighting mode
 * is on.
 */
#include "lighting/panel/lighting_panel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>
#include <random>

#include "device/result_codes.h"
#include "lighting/lighting_effects.h"
#include "lighting/panel/picture_button.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/base_dialog.h"
#include "skin/bitmap_slider.h"
#include "skin/color_static.h"
#include "skin/control_style.h"
#include "skin/png_button.h"
#include "skin/skin_color_btn.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"
#include "vocabulary/lighting_names.h"

namespace lighting::panel {
namespace {

// Captions: id, layout key, text key of section "LIGHT".
struct Caption {
  int id;
  const char* layoutKey;
  const char* textKey;
};
// Several of these ids recur as plain numbers in GroupControls, so they show and hide with their
// effect groups.
constexpr Caption kCaptions[] = {
    {1171, "CONTROL_DengStatic", "Deng"},    {1172, "CONTROL_LightStatic", "Light"},
    {1166, "CONTROL_SpeedStatic", "Speed"},  {kDirectionCaption, "CONTROL_BLFXStatic", "FX"},
    {1154, "CONTROL_HXysStatic", "Color"},   {1173, "CONTROL_HXsjsStatic", "DC"},
    {1151, "CONTROL_FYYSStatic", "Color"},   {1176, "CONTROL_FYSJSStatic", "DC"},
    {1159, "CONTROL_USERysStatic", "Color"}, {1161, "CONTROL_USERjsStatic", "JColor"},
    {1163, "CONTROL_USERgjStatic", "Tool"},  {1204, "CONTROL_UsbStatic", "Usb"},
};

// Clickable pictures: id and layout key (the direction pictures move with
// the effect).
constexpr std::pair<int, const char*> kPictures[] = {
    {kLightingSwitch, "CONTROL_DengStaPic"},      {kFirstDirection, "CONTROL_BLFXLStaPic"},
    {kSecondDirection, "CONTROL_BLFXRStaPic"},    {kMultiColourA, "CONTROL_HXsjsStaPic"},
    {kMultiColourB, "CONTROL_FYSJSStaPic"},       {kFirstColourChoice, "CONTROL_HONGPIC"},
    {kFirstColourChoice + 1, "CONTROL_HUANGPIC"}, {kFirstColourChoice + 2, "CONTROL_LVPIC"},
    {kFirstColourChoice + 3, "CONTROL_LANPIC"},   {kColourBrushTool, "CONTROL_USERgjStaPic1"},
    {kBaseBrushTool, "CONTROL_USERgjStaPic2"},
};

constexpr std::pair<int, const char*> kColourButtons[] = {
    {kColourButtonA, "CONTROL_HXysButton"},
    {kColourButtonB, "CONTROL_FYYSButton"},
    {kBrushColourButton, "CONTROL_USERysButton"},
    {kBaseColourButton, "CONTROL_USERjsButton"},
};

// The colour-choice pictures, plain and chosen.
constexpr std::pair<const char*, const char*> kChoicePictures[] = {{"hong.bmp", "hongok.bmp"},
                                                                   {"huang.bmp", "huangok.bmp"},
                                                                   {"lv.bmp", "lvok.bmp"},
                                                                   {"lan.bmp", "lanok.bmp"}};

// Which controls each group of the effect table shows.
std::vector<int> GroupControls(const PanelGroups& groups, bool visible) {
  // Called twice by ShowGroups: with false it collects the controls of every hidden group, with
  // true those of every shown group.
  std::vector<int> ids;
  auto add = [&](bool shown, std::initializer_list<int> controls) {
    if (shown == visible) ids.insert(ids.end(), controls);
  };
  add(groups.effectList, {kEffectList});
  add(groups.brightness, {1172, kBrightnessSlider});
  add(groups.speed, {1166, kSpeedSlider});
  add(groups.direction, {kDirectionCaption, kFirstDirection, kSecondDirection});
  add(groups.colourA, {1154, kColourButtonA, kMultiColourA, 1173});
  add(groups.colourB, {1151, kColourButtonB, kMultiColourB, 1176});
  add(groups.colourChoice,
      {kFirstColourChoice, kFirstColourChoice + 1, kFirstColourChoice + 2, kFirstColourChoice + 3});
  // The custom effect's controls include the layout list.
  add(groups.customColours, {1159, kBrushColourButton, 1161, kBaseColourButton, 1163,
                             kColourBrushTool, kBaseBrushTool, kLayoutList});
  return ids;
}

// Colour keeps R in the low byte, so the components are taken apart rather than passing the value
// as RGB.
QColor ToQColor(Colour colour) {
  return QColor(Red(colour), Green(colour), Blue(colour));
}

Colour FromQColor(const QColor& colour) {
  return MakeColour(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                    static_cast<uint8_t>(colour.blue()));
}

}  // namespace

std::vector<std::string> LightingPanel::PictureNames() {
  // Twenty fixed pictures, then the eight colour-choice pictures, then 0.bmp..11.bmp: 0..5 belong
  // to the brightness slider and 6..11 to the speed slider.
  std::vector<std::string> names = {
      "dengup.bmp",    "dengdown.bmp",  "sjsup.bmp",      "sjsdown.bmp", "user1up.bmp",
      "user1down.bmp", "user2up.bmp",   "user2down.bmp",  "leftup.bmp",  "leftdown.bmp",
      "rightup.bmp",   "rightdown.bmp", "upup.bmp",       "updown.bmp",  "downup.bmp",
      "downdown.bmp",  "kuosan.bmp",    "kuosandown.bmp", "julong.bmp",  "julongdown.bmp"};
  for (const auto& [plain, chosen] : kChoicePictures) {
    names.push_back(plain);
    names.push_back(chosen);
  }
  for (int level = 0; level <= 11; ++level) names.push_back(std::to_string(level) + ".bmp");
  return names;
}

LightingPanel::LightingPanel(LightingCore core, Hooks hooks)
    : core_(core), hooks_(std::move(hooks)) {
  // Without a view there is no preview, and every preview step in this class is skipped.
  if (hooks_.view != nullptr)
    preview_ = std::make_unique<EffectPreview>(*hooks_.view,
                                               MakeSeededPreviewRandom(std::random_device{}()));
}

void LightingPanel::SetWindowShown(bool shown) {
  windowShown_ = shown;
  UpdatePreview();
}

void LightingPanel::UpdatePreview() {
  if (!preview_) return;
  const LightingFields& fields = shown_.state.fields;
  PreviewInput input;
  input.effect = fields.effect;
  input.speed = fields.speed;
  input.direction = fields.direction;
  input.multicolour = fields.multiColour;
  input.mainColour = fields.mainColour;
  input.colourChoice = fields.colourChoice;
  preview_->SetInput(input);
  // Driven by shown_, so the preview follows what the panel shows rather than the core.
  preview_->SetRunning(windowShown_ && shown_.state.lightingMode);
}

QWidget* LightingPanel::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

QPixmap LightingPanel::Picture(const std::string& name) const {
  const auto found = pictures_.find(name);
  return found == pictures_.end() ? QPixmap() : found->second;
}

void LightingPanel::Build(skin::CBaseDialog* window, const std::string& skinFile,
                          const Pictures& pictures,
                          const std::array<const QPixmap*, 4>& keyPictures) {
  window_ = window;
  skinFile_ = skinFile;
  // Every picture of the panel, loaded once.
  const std::vector<std::string> names = PictureNames();
  // Loaded once here; Picture returns an empty pixmap for any name not in this list.
  for (const std::string& name : names) pictures_[name] = pictures(name);

  for (const Caption& caption : kCaptions) {
    auto* label = new skin::ColorStatic(QString(), window);
    skin::PlaceControl(label, skinFile, skin::kButtonSection, caption.layoutKey);
    label->SetTextColour(skin::Colours().text);
    label->SetFontHeight(13);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    controls_[caption.id] = label;
  }
  for (const auto& [id, key] : kPictures) {
    auto* picture = new PictureButton(window);
    skin::PlaceControl(picture, skinFile, skin::kButtonSection, key);
    controls_[id] = picture;
  }
  connect(static_cast<PictureButton*>(Control(kLightingSwitch)), &PictureButton::clicked, this,
          [this] { ToggleLightingMode(); });
  for (const bool first : {true, false})
    connect(static_cast<PictureButton*>(Control(first ? kFirstDirection : kSecondDirection)),
            &PictureButton::clicked, this,
            [this, first] { Change([this, first] { core_.control->SetDirection(first); }); });
  for (const int id : {kMultiColourA, kMultiColourB})
    connect(static_cast<PictureButton*>(Control(id)), &PictureButton::clicked, this,
            [this] { Change([this] { core_.control->ToggleMultiColour(); }); });
  for (int choice = 0; choice < 4; ++choice)
    connect(static_cast<PictureButton*>(Control(kFirstColourChoice + choice)),
            &PictureButton::clicked, this,
            [this, choice] { Change([this, choice] { core_.control->SetColourChoice(choice); }); });
  for (const int tool : {kColourBrush, kBaseColourBrush})
    connect(static_cast<PictureButton*>(
                Control(tool == kColourBrush ? kColourBrushTool : kBaseBrushTool)),
            &PictureButton::clicked, this,
            [this, tool] { Change([this, tool] { core_.colours->ChooseTool(tool); }); });

  effects_ = new QComboBox(window);
  skin::PlaceControl(effects_, skinFile, skin::kButtonSection, "CONTROL_XGcombox");
  controls_[kEffectList] = effects_;
  // The filter swallows the arrow keys (see eventFilter), so only clicking an entry selects an
  // effect.
  effects_->installEventFilter(this);
  // `activated` comes from the user only, never from the refresh.
  connect(effects_, &QComboBox::activated, this, [this](int position) {
    Change([this, position] { core_.control->SelectEffect(position); });
  });

  for (const auto& [id, key] : {std::pair{kBrightnessSlider, "CONTROL_LightSlider"},
                                std::pair{kSpeedSlider, "CONTROL_SpeedSlider"}}) {
    auto* slider = new skin::CBitmapSlider(window);
    skin::SetControlId(slider, id);
    slider->SetRange(0, kMaxLevel);
    // The starting picture for position 0; Refresh replaces it with the one for the real position.
    slider->SetChannelImage(Picture(id == kBrightnessSlider ? "0.bmp" : "6.bmp"));
    skin::PlaceControl(slider, skinFile, skin::kButtonSection, key);
    controls_[id] = slider;
  }

  for (const auto& [id, key] : kColourButtons) {
    auto* button = new skin::CSkinColorBtn(window);
    skin::PlaceControl(button, skinFile, skin::kButtonSection, key);
    button->SetOtherText(QStringLiteral("other"));
    button->SetPaletteColumns(10);
    controls_[id] = button;
    const int control = id;
    connect(button, &skin::CSkinColorBtn::colourChosen, this,
            [this, control](const QColor& chosen) {
              const Colour colour = FromQColor(chosen);
              // Colour buttons A and B both set the main colour; only the brush and base buttons
              // reach the custom colours.
              if (control == kBrushColourButton)
                Change([this, colour] { core_.colours->SetBrushColour(colour); });
              else if (control == kBaseColourButton)
                Change([this, colour] { core_.colours->SetBaseColour(colour); });
              else
                Change([this, colour] { core_.control->SetMainColour(colour); });
            });
  }

  layouts_ = new QComboBox(window);
  // Editable with NoInsert, so typing renames the current layout instead of adding an entry.
  layouts_->setEditable(true);
  layouts_->setInsertPolicy(QComboBox::NoInsert);
  skin::PlaceControl(layouts_, skinFile, skin::kButtonSection, "CONTROL_umCombo");
  controls_[kLayoutList] = layouts_;
  connect(layouts_, &QComboBox::activated, this,
          [this](int layout) { Change([this, layout] { core_.colours->ChooseLayout(layout); }); });
  connect(layouts_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string name = text.toStdString();
    const int layout = layouts_->currentIndex();
    // The entry shows the typed text at once; the core rename follows through Change.
    if (layout >= 0) layouts_->setItemText(layout, text);
    Change([this, name] { core_.colours->RenameLayout(name); });
  });

  for (std::size_t rate = 0; rate < kReportRateButtons.size(); ++rate) {
    auto* button = new skin::CPngButton(window);
    // Pressed in (selected) shows the selected picture, as the key buttons.
    skin::PlaceImageButton(button, skinFile, skin::kButtonSection,
                           skin::NumberedName("FUNC_REPORT%d", static_cast<int>(rate) + 1),
                           keyPictures[0], keyPictures[1], keyPictures[2], keyPictures[0],
                           keyPictures[3]);
    skin::SetControlId(button, kReportRateButtons[rate]);
    // The rate it stands for, in the words the command line takes.
    const QString rateName =
        QString::fromStdString(vocabulary::PollingRateName(static_cast<int>(rate)));
    button->SetTooltip(rateName, true);
    button->setAccessibleName(rateName);
    button->setFocusPolicy(Qt::NoFocus);
    controls_[kReportRateButtons[rate]] = button;
    const int index = static_cast<int>(rate);
    connect(button, &QAbstractButton::clicked, this,
            [this, index] { Change([this, index] { core_.control->SetReportRate(index); }); });
  }
  // Applies the captions and the current shown_ to the new widgets.
  SetTexts(languageIndex_);
  Refresh();
}

bool LightingPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == effects_ &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    // Press and release of the four arrow keys are both eaten; every other key reaches the combo
    // box.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
        return true;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void LightingPanel::Change(std::function<void()> change, std::function<void()> after) {
  auto view = std::make_shared<PanelView>();
  hooks_.services.run(
      [this, change = std::move(change), view] {
        // A full copy, so the panel can fall back to what it showed before the change.
        const LightingState before = *core_.state;
        // Failure is detected by a change in either refused-write count across the call, not by
        // the return values.
        const int controlFailures = core_.control->FailedWrites();
        const int colourFailures = core_.colours->FailedWrites();
        change();
        std::string failure;
        if (core_.control->FailedWrites() != controlFailures ||
            core_.colours->FailedWrites() != colourFailures) {
          // When both counts moved, the lighting control's last write is the one reported.
          const device::BracketResult& failed = core_.control->FailedWrites() != controlFailures
                                                    ? core_.control->LastWrite()
                                                    : core_.colours->LastWrite();
          failure = settings::FormatWithString(
              settings::Text(failed.maybePartial ? "LIGHTING_WRITE_PARTIAL"
                                                 : "LIGHTING_WRITE_FAILED"),
              device::DescribeResult(failed.result));
          // The panel shows what the keyboard holds: read again, or, when
          // that fails too, what was shown before the change.
          if (core_.control->Read() != 0) *core_.state = before;
          // A keyboard that left is said by the window going away.
          if (!core_.control->KeyboardAttached()) failure.clear();
        }
        *view = TakeView();
        view->failure = failure;
      },
      [this, view, after = std::move(after)] {
        // The view's failure text is shown in the second function, after Refresh and after the
        // caller's follow-up.
        shown_ = *view;
        if (preview_) {
          // The core may have painted or cleared the keys meanwhile.
          preview_->Invalidate();
          if (view->restartPreview) preview_->Restart();
        }
        Refresh();
        if (after) after();
        // Said once the panel shows the keyboard's values again.
        if (!view->failure.empty()) hooks_.services.tell(QString::fromStdString(view->failure));
      });
}

PanelView LightingPanel::TakeView() const {
  PanelView view;
  // An effect selection clears the flag; the preview's restart sets it.
  view.restartPreview = !core_.state->previewRestart;
  core_.state->previewRestart = true;
  view.state = *core_.state;
  view.custom = core_.colours->Controls();
  view.customSupported = core_.state->CustomEffectSupported();
  if (view.customSupported) view.layoutNames = core_.colours->LayoutNames();
  // False until some Read succeeded.
  view.read = everRead_;
  return view;
}

void LightingPanel::Read(int slot, bool loadLayouts) {
  auto view = std::make_shared<PanelView>();
  hooks_.services.run(
      [this, slot, loadLayouts, view] {
        int edited = slot;
        // kEditedSlot keeps the profile being edited; kActiveSlot asks the hook, and without a
        // hook edited becomes -1, which reads nothing but still takes a view.
        if (slot == kEditedSlot) edited = core_.state->editedSlot;
        if (slot == kActiveSlot) edited = hooks_.activeSlot ? hooks_.activeSlot() : -1;
        if (edited >= 0) core_.control->SetEditedSlot(edited);
        const bool read = edited >= 0 && core_.control->Read() == 0;
        const bool custom = core_.state->CustomEffectSupported();
        // Layouts load only after a successful read.
        if (read && custom && loadLayouts) core_.colours->LoadLayout();
        // The custom controls are shown whenever the effect is supported, even after a failed
        // read.
        if (custom) core_.colours->ShowCustomControls();
        // A colour choice the panel has no picture for shows red.
        int& choice = core_.state->fields.colourChoice;
        // Pinned in the core state itself, so later views carry choice 0 as well.
        if (choice < 0 || choice > kMaxColourChoice) choice = 0;
        // In lighting mode with the custom effect, the keys are repainted from the table of the
        // profile just read.
        if (read && core_.state->lightingMode && core_.state->fields.effect == kCustomEffect)
          core_.colours->PaintKeysFromTable(edited);
        // Marks are recomputed after loading, and after the keys were painted.
        if (read && custom && loadLayouts) core_.colours->RecomputeMarks();
        if (read) everRead_ = true;
        *view = TakeView();
      },
      [this, view] {
        shown_ = *view;
        if (preview_) {
          preview_->Invalidate();
          if (view->restartPreview) preview_->Restart();
        }
        Refresh();
      });
}

void LightingPanel::ToggleLightingMode() {
  // Taken from what the panel shows, so a click always flips the shown state.
  const bool on = !shown_.state.lightingMode;
  Change(
      [this, on] {
        // When the active profile cannot be selected, lighting mode stays off; nothing is stored
        // and no key painting is cleared.
        if (on && hooks_.selectActiveProfile && !hooks_.selectActiveProfile()) {
          core_.state->lightingMode = false;
          return;
        }
        // The store result is ignored; the state flag is set either way.
        core_.control->StoreLightingMode(on);
        core_.colours->ClearKeyPainting();
        if (on && core_.state->fields.effect == kCustomEffect)
          core_.colours->PaintKeysFromTable(core_.state->editedSlot);
      },
      [this, on] {
        // Runs after Refresh, and only when turning lighting mode off.
        if (!on && hooks_.lightingModeOff) hooks_.lightingModeOff();
      });
}

void LightingPanel::LeaveLightingMode() {
  // Nothing to do while the panel already shows lighting mode off.
  if (!shown_.state.lightingMode) return;
  Change(
      [this] {
        core_.control->StoreLightingMode(false);
        core_.colours->ClearKeyPainting();
      },
      [this] {
        if (hooks_.lightingModeOff) hooks_.lightingModeOff();
      });
}

void LightingPanel::OnSliderPosition(int controlId, int position) {
  auto* slider = static_cast<skin::CBitmapSlider*>(Control(controlId));
  if (slider == nullptr) return;
  // The slider shows the position's picture at once, whatever is written.
  const int first = controlId == kBrightnessSlider ? 0 : 6;
  slider->SetChannelImage(
      Picture(std::to_string(first + std::clamp(position, 0, kMaxLevel)) + ".bmp"));
  if (controlId == kBrightnessSlider)
    Change([this, position] { core_.control->SetBrightness(position); });
  else
    Change([this, position] { core_.control->SetSpeed(position); });
}

void LightingPanel::RestoreDefaults() {
  Change([this] { core_.control->RestoreDefaults(); });
}

void LightingPanel::PaintKey(int controlId) {
  Change([this, controlId] { core_.colours->PaintKey(controlId); });
}

void LightingPanel::SetTexts(int languageIndex) {
  // Kept even before the panel is built, so Build applies it.
  languageIndex_ = languageIndex;
  if (!built()) return;
  for (const Caption& caption : kCaptions)
    static_cast<skin::ColorStatic*>(Control(caption.id))
        ->setText(QString::fromStdString(settings::LookupLight(caption.textKey, languageIndex)));
  Refresh();
}

void LightingPanel::Refresh() {
  if (!built()) return;
  // refreshing_ is true only while the widgets are being set from shown_.
  refreshing_ = true;
  const LightingState& state = shown_.state;
  const LightingFields& fields = state.fields;
  // 1. The effect list.
  effects_->clear();
  for (const EffectEntry& entry : state.Entries(languageIndex_))
    effects_->addItem(QString::fromStdString(entry.name));
  // 2. The report rate.
  for (std::size_t rate = 0; rate < kReportRateButtons.size(); ++rate)
    static_cast<skin::CPngButton*>(Control(kReportRateButtons[rate]))
        ->SetSelected(static_cast<int>(rate) == fields.reportRate, true);
  // 3. The sliders, with their pictures.
  auto* brightness = static_cast<skin::CBitmapSlider*>(Control(kBrightnessSlider));
  brightness->SetPosition(fields.brightness);
  // The picture follows the slider's own position after SetPosition, not the raw field.
  brightness->SetChannelImage(Picture(std::to_string(brightness->Position()) + ".bmp"));
  auto* speed = static_cast<skin::CBitmapSlider*>(Control(kSpeedSlider));
  // The speed slider shows the reversed position from the state.
  speed->SetPosition(state.SpeedPosition());
  speed->SetChannelImage(Picture(std::to_string(6 + speed->Position()) + ".bmp"));
  // 4. Colour buttons A and B and the multicolour toggles.
  for (const int id : {kColourButtonA, kColourButtonB})
    static_cast<skin::CSkinColorBtn*>(Control(id))->SetColour(ToQColor(fields.mainColour));
  for (const int id : {kMultiColourA, kMultiColourB})
    static_cast<QLabel*>(Control(id))
        ->setPixmap(Picture(fields.multiColour ? "sjsdown.bmp" : "sjsup.bmp"));
  // 5. The custom effect's controls.
  ShowLayoutList();
  static_cast<skin::CSkinColorBtn*>(Control(kBrushColourButton))
      ->SetColour(ToQColor(shown_.custom.brushColour));
  static_cast<skin::CSkinColorBtn*>(Control(kBaseColourButton))
      ->SetColour(ToQColor(shown_.custom.baseColour));
  // With no brush picture name, both tools show their unselected pictures.
  const bool brush = shown_.custom.colourBrushPicture[0] != '\0';
  static_cast<QLabel*>(Control(kColourBrushTool))
      ->setPixmap(Picture(brush ? shown_.custom.colourBrushPicture : "user1up.bmp"));
  static_cast<QLabel*>(Control(kBaseBrushTool))
      ->setPixmap(Picture(brush ? shown_.custom.baseBrushPicture : "user2up.bmp"));
  // 6. The colour choice.
  const int choice =
      fields.colourChoice >= 0 && fields.colourChoice <= kMaxColourChoice ? fields.colourChoice : 0;
  for (int n = 0; n < 4; ++n)
    static_cast<QLabel*>(Control(kFirstColourChoice + n))
        ->setPixmap(Picture(n == choice ? kChoicePictures[n].second : kChoicePictures[n].first));
  // 7. The direction pictures; 8. the effect; 9. the switch; 10. what shows.
  ShowDirection();
  effects_->setCurrentIndex(state.SelectedPosition());
  static_cast<QLabel*>(Control(kLightingSwitch))
      ->setPixmap(Picture(state.lightingMode ? "dengdown.bmp" : "dengup.bmp"));
  // Runs after every other step, so visibility matches the shown effect and lighting mode.
  ShowGroups();
  refreshing_ = false;
  // The preview gets its input only once the widgets match shown_.
  UpdatePreview();
}

void LightingPanel::ShowLayoutList() {
  // While the user types a name, the entry being typed is theirs: a view
  // taken before the last keystroke must not put an older name back. Another
  // profile or layout is shown whole.
  const std::pair<int, int> shownLayout = {shown_.state.editedSlot, shown_.custom.layout};
  // Typing counts only while the editor has focus and the profile and layout match the ones shown
  // last time.
  const bool typing = layouts_->lineEdit()->hasFocus() && shownLayout == shownLayout_;
  shownLayout_ = shownLayout;
  const int count = shown_.customSupported ? static_cast<int>(shown_.layoutNames.size()) : 0;
  // The list is rebuilt only when its length changes; otherwise the texts are patched in place.
  if (layouts_->count() != count) {
    layouts_->clear();
    for (int n = 0; n < count; ++n)
      layouts_->addItem(QString::fromStdString(shown_.layoutNames[static_cast<std::size_t>(n)]));
  }
  for (int n = 0; n < count; ++n) {
    // The entry being typed keeps the user's text.
    if (typing && n == layouts_->currentIndex()) continue;
    const QString name = QString::fromStdString(shown_.layoutNames[static_cast<std::size_t>(n)]);
    if (layouts_->itemText(n) != name) layouts_->setItemText(n, name);
  }
  // With no layouts, or custom colours unsupported, nothing is selected.
  if (!typing) layouts_->setCurrentIndex(count > 0 ? shown_.custom.layout : -1);
}

void LightingPanel::ShowDirection() {
  // The direction caption and pictures move to skin positions that depend on the effect, and their
  // pictures also depend on the direction byte.
  const DirectionPictures pictures =
      DirectionPicturesFor(shown_.state.fields.effect, shown_.state.fields.direction);
  skin::PlaceControl(Control(kDirectionCaption), skinFile_, skin::kButtonSection,
                     pictures.captionKey);
  skin::PlaceControl(Control(kFirstDirection), skinFile_, skin::kButtonSection, pictures.firstKey);
  skin::PlaceControl(Control(kSecondDirection), skinFile_, skin::kButtonSection,
                     pictures.secondKey);
  static_cast<QLabel*>(Control(kFirstDirection))->setPixmap(Picture(pictures.first));
  static_cast<QLabel*>(Control(kSecondDirection))->setPixmap(Picture(pictures.second));
}

void LightingPanel::ShowGroups() {
  // The groups depend on the shown effect and on lighting mode; hidden groups are hidden before
  // the shown ones are shown.
  const PanelGroups groups = PanelGroupsFor(shown_.state.fields.effect, shown_.state.lightingMode);
  for (const int id : GroupControls(groups, false)) Control(id)->hide();
  for (const int id : GroupControls(groups, true)) Control(id)->show();
}

}  // namespace lighting::panel
