/*
 * Starts the tray program or hands the start over. Start first claims the single instance: a /Kill
 * start or a second start only sends its request to the running program and returns an exit code.
 * Otherwise it starts the companion program, installs the language table, creates the main window
 * and, when a listening socket exists, a request server that forwards each request to the window.
 * The window's closed callback undoes the claim and ends the event loop.
 */
#include "app/quorvane_app.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "settings/app_settings.h"

namespace app {
namespace {

constexpr const char* kCompanionProgram = "Tarnwick";

}  // namespace

CQuorvaneApp::CQuorvaneApp(std::string programFolder, std::string runtimeFolder)
    : programFolder_(std::move(programFolder)),
      runtimeFolder_(std::move(runtimeFolder)),
      instance_(runtimeFolder_) {}

CQuorvaneApp::~CQuorvaneApp() {
  // The request server goes first so its callback, which calls window_, never runs on a destroyed
  // window; the language table is uninstalled last, after the window that looks texts up in it.
  requests_.reset();
  window_.reset();
  settings::InstallLanguageTable(nullptr);
}

std::optional<int> CQuorvaneApp::Start(const StartOptions& options) {
  if (options.kill) {
    // Whether or not one runs, this process ends.
    SendToRunningInstance(runtimeFolder_, InstanceRequest::kKill);
    return 0;
  }
  std::string problem;
  switch (instance_.TryClaim(&problem)) {
    case SingleInstance::Claim::kFirst:
      break;
    case SingleInstance::Claim::kRunning:
      SendToRunningInstance(runtimeFolder_, InstanceRequest::kOpen);
      return 0;
    case SingleInstance::Claim::kUnusable:
      // Without the lock a second program could start beside this one;
      // it still runs, and says so.
      std::fprintf(stderr, "quorvane: %s\n", problem.c_str());
      break;
  }
  StartCompanion();

  settingsKey_ = settings::OpenSettingsKey(settings::UserRegistry());
  languages_ = std::make_unique<settings::LanguageTable>(programFolder_,
                                                         settingsKey_ ? &*settingsKey_ : nullptr);
  settings::InstallLanguageTable(languages_.get());

  CQuorvaneDlg::Options windowOptions;
  windowOptions.programFolder = programFolder_;
  windowOptions.startInTray = options.start;
  // Stops listening and releases the lock and socket before the loop ends, so a start that comes
  // after this sees no instance and claims kFirst itself.
  windowOptions.closed = [this] {
    if (requests_) requests_->StopListening();
    instance_.Release();
    QCoreApplication::exit(0);
  };
  window_ = std::make_unique<CQuorvaneDlg>(windowOptions);
  window_->Initialise();

  // After a kUnusable claim there may be no listener; then no server is made and later starts
  // cannot hand their requests to this process.
  if (instance_.ListeningSocket() >= 0) {
    requests_ = std::make_unique<InstanceServer>(instance_, [this](InstanceRequest request) {
      window_->HandleRequest(static_cast<int>(request));
    });
  }
  return std::nullopt;
}

void CQuorvaneApp::StartCompanion() const {
  const QString companion = QString::fromStdString(programFolder_ + "/" + kCompanionProgram);
  // Its absence, or a failure to start it, changes nothing here.
  if (QFileInfo(companion).isExecutable())
    QProcess::startDetached(companion, {}, QString::fromStdString(programFolder_));
}

}  // namespace app
