// The profile manager: a list of profile files, the keyboard's three
// profiles first, of which the checked one becomes the keyboard's active
// profile on Apply. Apply also keeps the list in the application settings
// ("PROFILES": PROFILE01, PROFILE02, ... the paths, PROFILE00 their number).
// New writes an empty profile file and adds it, Open adds an existing one,
// Remove takes a row off the list; no file is ever deleted here. The device
// work of Apply runs on the main window's device worker.
#pragma once

#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "model/config_store.h"
#include "profiles/profile_transfer.h"
#include "skin/base_dialog.h"
#include "skin/png_button.h"
#include "skin/report_ctrl.h"
#include "skin/window_services.h"

namespace profiles {

inline constexpr int kProfileTemplate = 131;

// What the dialog needs of the main window.
struct ProfileHost {
  ProfileTransfer* transfer = nullptr;
  // The store the empty-file writer is given; a new file does not touch it.
  model::ConfigStore* store = nullptr;
  // Device work, messages, questions and the help.
  skin::WindowServices services;
  // The keyboard's active profile as last read; never reads the keyboard.
  std::function<int()> activeSlot;
  // The main window's own unapplied changes, and its Apply (queued on the
  // device worker ahead of what is run afterwards).
  std::function<bool()> applyPending;
  std::function<void()> applyMainWindow;
  // The main window's Apply button and modified state.
  std::function<void(bool pending)> setApplyPending;
  // After Apply has switched and read the keyboard: the main window shows
  // its active profile.
  std::function<void()> applied;
};

class CQuorvane_DlgProfile : public skin::CBaseDialog {
  Q_OBJECT

 public:
  static constexpr int kOkButton = 1;
  static constexpr int kCancelButton = 2;
  static constexpr int kProfileList = 1007;
  static constexpr int kLoadButton = 1008;
  static constexpr int kAddButton = 1010;
  static constexpr int kDeleteButton = 1011;
  static constexpr int kApplyButton = 1012;

  CQuorvane_DlgProfile(const std::string& programFolder, ProfileHost host,
                       QWidget* parent = nullptr);

  // Fills the list with the keyboard's three profiles, checks the active
  // one and shows the dialog.
  void Open();
  // Closes without applying (Cancel, the keyboard removed).
  void Cancel();
  // Apply: keeps the list and switches the keyboard to the checked row's
  // profile, off the window's thread; with `thenClose` the dialog closes
  // once that is done. Nothing happens while an Apply runs.
  void ApplyChanges(bool thenClose = false);
  void AddProfile();
  void LoadProfile();
  void DeleteSelected();
  // The profile was switched elsewhere: row `slot` is shown checked and
  // selected, and nothing is left to apply.
  void ShowSlot(int slot);
  // The modified flag: whether Apply is enabled.
  void EnableApply(bool enabled);

  bool isOpen() const { return open_; }
  bool modified() const { return modified_; }
  bool hasUnappliedChanges() const { return open_ && modified_; }
  // An Apply waits for the keyboard.
  bool applying() const { return applying_; }
  skin::CPngButton* Control(int id) const;
  skin::CReportCtrl* list() const { return list_; }
  // A row's file: its folder, its name and ".fwc".
  QString RowPath(int row) const;

 protected:
  void OnInitDialog() override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void hideEvent(QHideEvent* event) override;

 private:
  int AppendRow(const QString& path);
  // The chosen file, or empty when the chooser was cancelled or the file is
  // not one a row can name.
  QString ChooseProfileFile(bool save);
  bool SaveList();
  void Applied(int opening, bool thenClose, int result);

  ProfileHost host_;
  // normal, over, down
  std::array<QPixmap, 3> pictures_;
  std::map<int, skin::CPngButton*> controls_;
  skin::CReportCtrl* list_ = nullptr;
  bool open_ = false;
  bool modified_ = false;
  bool applying_ = false;
  // Counts the openings: an Apply that ends after the dialog was closed and
  // opened again leaves the new list alone.
  int opening_ = 0;
};

}  // namespace profiles
