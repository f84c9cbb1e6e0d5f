// The lighting panel of the main window: the lighting-mode switch, the
// effect list, the brightness and speed sliders, the direction pictures,
// the colour buttons with their multicolour toggles, the colour-choice
// pictures, the custom effect's tools and layout list, and the report-rate
// buttons. Its controls are children of the main window, built from the
// tables in lighting_panel.cpp and placed from the main skin file.
//
// Every change goes to the keyboard at once through the lighting core, on
// the device worker: a handler hands the worker its job, and when the job
// is done the panel shows the state the job left (PanelView). The panel
// never touches the core itself on the window's thread.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lighting/custom_colours.h"
#include "lighting/lighting_control.h"
#include "lighting/lighting_state.h"
#include "lighting/panel/effect_preview.h"
#include "lighting/panel/panel_view.h"
#include "skin/window_services.h"

class QComboBox;
class QWidget;

namespace skin {
class CBaseDialog;
class CPngButton;
}  // namespace skin

namespace lighting::panel {

// Control ids of the panel.
inline constexpr int kLightingSwitch = 1167;
inline constexpr int kEffectList = 1146;
inline constexpr int kBrightnessSlider = 1178;
inline constexpr int kSpeedSlider = 1179;
inline constexpr int kDirectionCaption = 1148;
inline constexpr int kFirstDirection = 1149;
inline constexpr int kSecondDirection = 1150;
inline constexpr int kColourButtonA = 1155;
inline constexpr int kMultiColourA = 1156;
inline constexpr int kColourButtonB = 1152;
inline constexpr int kMultiColourB = 1175;
inline constexpr int kFirstColourChoice = 1194;  // red, yellow, green, blue
inline constexpr int kBrushColourButton = 1160;
inline constexpr int kBaseColourButton = 1162;
inline constexpr int kColourBrushTool = 1164;
inline constexpr int kBaseBrushTool = 1165;
inline constexpr int kLayoutList = 1198;
inline constexpr std::array<int, 4> kReportRateButtons = {1147, 1168, 1169, 1170};

// Profiles Read can name besides 0..2.
inline constexpr int kActiveSlot = -1;
inline constexpr int kEditedSlot = -2;

// The lighting core the panel drives; touched on the device worker only.
struct LightingCore {
  LightingState* state = nullptr;
  LightingControl* control = nullptr;
  CustomColours* colours = nullptr;
};

class LightingPanel : public QObject {
  Q_OBJECT

 public:
  // The window's pictures by file name (ends the program when one is missing).
  using Pictures = std::function<QPixmap(const std::string& name)>;

  struct Hooks {
    // Device work (`run`): the job on the device worker, then its
    // completion on the window's thread, in the order handed over.
    skin::WindowServices services;
    // On the worker: the keyboard's active profile, -1 when unknown.
    std::function<int()> activeSlot;
    // On the worker: makes the keyboard's active profile the edited one,
    // settling unapplied key edits; false when the user refused.
    std::function<bool()> selectActiveProfile;
    // On the window's thread, after lighting mode was switched off: the
    // key buttons show their assignments again.
    std::function<void()> lightingModeOff;
    // The key buttons, on the window's thread, for the live preview.
    KeyView* view = nullptr;
  };

  LightingPanel(LightingCore core, Hooks hooks);

  // The file names of the panel's pictures in the skin folder.
  static std::vector<std::string> PictureNames();

  // Creates and places the controls; `keyPictures` are the window's normal,
  // over, down and selected state images for the report-rate buttons.
  void Build(skin::CBaseDialog* window, const std::string& skinFile, const Pictures& pictures,
             const std::array<const QPixmap*, 4>& keyPictures);
  bool built() const { return window_ != nullptr; }

  // Reads the lighting state of `slot` (kActiveSlot: the keyboard's active
  // profile, kEditedSlot: the one edited now) and shows it; with `loadLayouts`
  // (the keyboard's profile notification and the profile buttons) the
  // custom effect's layout in use is loaded into the keyboard and the marks
  // recomputed, when the keyboard has the custom effect.
  void Read(int slot, bool loadLayouts);
  // Lighting mode off, as a profile button does; nothing is written.
  void LeaveLightingMode();
  void SetTexts(int languageIndex);
  // Whether the window is shown: the live preview runs only then (and in
  // lighting mode).
  void SetWindowShown(bool shown);
  EffectPreview* preview() { return preview_.get(); }
  // The sliders' position messages (0x28D1).
  void OnSliderPosition(int controlId, int position);
  // The lighting part of the default button: effect 1, the default record,
  // the user colour layouts restored from the factory file and reloaded.
  void RestoreDefaults();
  // A key button clicked in lighting mode.
  void PaintKey(int controlId);

  // What the panel shows now.
  const PanelView& shown() const { return shown_; }
  bool LightingMode() const { return shown_.state.lightingMode; }
  QWidget* Control(int id) const;

 protected:
  // Arrow keys on the effect list do nothing: they would change the effect
  // (and write it) with every press.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs `change` on the worker, takes the view there, then shows it.
  void Change(std::function<void()> change, std::function<void()> after = {});
  PanelView TakeView() const;
  void Refresh();
  void ShowGroups();
  void ShowDirection();
  void ShowLayoutList();
  void ToggleLightingMode();
  QPixmap Picture(const std::string& name) const;
  void UpdatePreview();

  LightingCore core_;
  Hooks hooks_;
  PanelView shown_;
  // A read of the lighting state has succeeded; set on the worker.
  std::atomic<bool> everRead_{false};
  int languageIndex_ = 0;
  skin::CBaseDialog* window_ = nullptr;
  std::string skinFile_;
  std::map<int, QWidget*> controls_;
  std::map<std::string, QPixmap> pictures_;
  QComboBox* effects_ = nullptr;
  QComboBox* layouts_ = nullptr;
  bool refreshing_ = false;
  bool windowShown_ = false;
  // The profile and layout whose name the layout list shows.
  std::pair<int, int> shownLayout_ = {-1, -1};
  std::unique_ptr<EffectPreview> preview_;
};

}  // namespace lighting::panel
