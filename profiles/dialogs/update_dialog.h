// The firmware update dialog: the user picks an updater program, may back
// up the configuration to a profile file, and starts the update. Starting
// keeps a backup of the keyboard's configuration in the profile folder,
// sends the keyboard into its boot loader, waits for it to leave and then
// starts the updater. The messages of this dialog are fixed texts.
#pragma once

#include <QPixmap>
#include <QString>
#include <functional>
#include <map>
#include <string>

#include "profiles/firmware_handoff.h"
#include "skin/base_dialog.h"
#include "skin/png_button.h"
#include "skin/window_services.h"

class QLabel;

namespace profiles {

inline constexpr int kUpdateTemplate = 149;

// What the dialog needs of the main window.
struct UpdateHost {
  // Device work and messages.
  skin::WindowServices services;
  // Saves the working configuration to a profile file; true when written.
  // Runs off the window's thread.
  std::function<bool(const std::string& path)> backUp;
  // The hand-off to the updater. Runs off the window's thread.
  std::function<HandOff()> handOver;
  // The updater was started; the backup of the configuration is there.
  std::function<void(const std::string& backupPath)> updateStarted;
};

class CQuorvane_DlgUpdate : public skin::CBaseDialog {
  Q_OBJECT

 public:
  // Fixed messages.
  static const QString kNoUpdater;
  static const QString kBootRefused;
  static const QString kCannotStart;
  static const QString kBackupDone;
  static const QString kBackupFailed;

  CQuorvane_DlgUpdate(const std::string& programFolder, UpdateHost host, QWidget* parent);

  skin::CPngButton* Control(int id) const;
  const QString& updaterPath() const { return updaterPath_; }
  // Whether a backup or an update is under way.
  bool busy() const { return busy_; }

  // The commands, also for tests.
  void ChooseUpdater();
  void BackUp();
  void StartUpdate();
  void CancelUpdate();

 protected:
  void OnInitDialog() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowPath();
  QString PackageFolder() const;

  std::string programFolder_;
  UpdateHost host_;
  QString updaterPath_;
  bool busy_ = false;
  // Normal, and hover, pressed, disabled and selected.
  QPixmap normal_;
  QPixmap over_;
  std::map<int, skin::CPngButton*> controls_;
  QLabel* pathLabel_ = nullptr;
};

}  // namespace profiles
