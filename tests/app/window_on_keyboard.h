// The real main window on a real simulated keyboard, in this process, with
// its own folders: what the window test suites share. Made once per suite
// (one window per process, as in the program).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "app/main_window.h"
#include "settings/language_table.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace windowtest {

struct WindowOnKeyboard {
  WindowOnKeyboard()
      : languages(QUORVANE_PROGRAM_DIR, nullptr, [] { return uint16_t{0x0409}; }),
        sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state") {
    mkdir((folder.path() + "/run").c_str(), 0700);
    setenv("CORVIAL_SIM_DIR", (folder.path() + "/sim").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder.path() + "/run").c_str(), 1);
    settings::InstallLanguageTable(&languages);
    app::CQuorvaneDlg::Options options;
    options.programFolder = QUORVANE_PROGRAM_DIR;
    window = std::make_unique<app::CQuorvaneDlg>(options);
    window->Initialise();
  }
  ~WindowOnKeyboard() {
    window->Close();
    window.reset();
    settings::InstallLanguageTable(nullptr);
  }

  testsupport::TempFolder folder;
  settings::LanguageTable languages;
  testsupport::SimProcess sim;
  std::unique_ptr<app::CQuorvaneDlg> window;
};

// A test suite whose cases share one window on one simulated keyboard, made
// when the suite starts (the window open and idle) and closed when it ends.
class WindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setup_ = new WindowOnKeyboard;
    folder_ = &setup_->folder;
    sim_ = &setup_->sim;
    window_ = setup_->window.get();
    ASSERT_TRUE(ProcessUntil([] { return window_->isVisible() && !window_->busy(); }))
        << "visible " << window_->isVisible() << " busy " << window_->busy() << " present "
        << window_->session().KeyboardPresent() << " active " << window_->session().ActiveSlot();
  }
  static void TearDownTestSuite() {
    delete setup_;
    setup_ = nullptr;
  }

  static inline WindowOnKeyboard* setup_ = nullptr;
  static inline testsupport::TempFolder* folder_ = nullptr;
  static inline testsupport::SimProcess* sim_ = nullptr;
  static inline app::CQuorvaneDlg* window_ = nullptr;
};

}  // namespace windowtest
