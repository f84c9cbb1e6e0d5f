// CQuorvaneApp: the tray program's start. It settles the single instance
// (a later start hands over to the running one; "/Kill" closes it), starts
// the companion program, opens the settings key and the language table, and
// runs the main window until Close.
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/instance_server.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/start_options.h"
#include "platform/registry.h"
#include "settings/language_table.h"

namespace app {

class CQuorvaneApp : public QObject {
  Q_OBJECT

 public:
  // `programFolder`: where the program's files are; `runtimeFolder`: where
  // the instance lock and socket go.
  CQuorvaneApp(std::string programFolder, std::string runtimeFolder);
  ~CQuorvaneApp() override;

  // Settles the instance for these options. Returns the exit code when this
  // process is not to run (a request was handed over, or nothing to do);
  // none when it runs: the main window then exists and the event loop may
  // start.
  std::optional<int> Start(const StartOptions& options);

  CQuorvaneDlg* window() { return window_.get(); }

 private:
  void StartCompanion() const;

  std::string programFolder_;
  std::string runtimeFolder_;
  SingleInstance instance_;
  std::unique_ptr<InstanceServer> requests_;
  std::optional<platform::RegistryKey> settingsKey_;
  std::unique_ptr<settings::LanguageTable> languages_;
  std::unique_ptr<CQuorvaneDlg> window_;
};

}  // namespace app
