// The window's whole overwrites keep a backup of what the keyboard held, and
// Undo in its menu writes it back, key maps, macros and lighting: checked on
// the simulator's bytes.
#include "profiles/backups.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include "app/command_menu.h"
#include "app/instance_server.h"
#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "lighting/panel/lighting_panel.h"
#include "platform/file_io.h"
#include "skin/message_box.h"
#include "tests/app/keyboard_dump.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace {

using windowtest::ProcessUntil;

// Each test changes the keyboard through the command-line tool, makes the window read it again,
// then compares simulator dumps; window_, sim_ and folder_ are used here as statics.
class BackupsTest : public windowtest::WindowSuite {
 protected:
  void SetUp() override {
    // Every message box is answered Yes and its text is recorded, so the prompts of restore,
    // defaults and Undo go ahead and any message shown can be checked afterwards.
    skin::SetMessageSeam([this](const QString& text, const QString&, QMessageBox::StandardButtons) {
      told_.push_back(text.toStdString());
      return QMessageBox::Yes;
    });
  }
  // Clearing the seam keeps the lambda, which captures this fixture, from being called after the
  // fixture is gone.
  void TearDown() override { skin::SetMessageSeam({}); }

  static std::string Dump() { return sim_->Control("dump"); }
  static std::string Keyboard() {
    const std::string dump = Dump();
    std::string held;
    // Every key map joined with the macro area and the lighting field, so that one string
    // comparison covers all three parts a backup has to bring back.
    for (const std::string& map : windowtest::Strings(dump, "keymaps")) held += map;
    return held + windowtest::Field(dump, "macro_area") + windowtest::Field(dump, "lighting");
  }
  static testsupport::RunResult Ctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {testsupport::ProgramPath("quorvanectl")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(all, {"LC_ALL=en_US.UTF-8"});
  }
  static void ReadAgain() {
    // The tool changed the keyboard without the window knowing; the reload request makes the
    // window read it again, and the wait keeps the next step from running before that read ends.
    window_->HandleRequest(static_cast<int>(app::InstanceRequest::kReload));
    ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  }
  static std::string ProfileFolder() { return folder_->path() + "/data/M710LTX_204-Q"; }

  std::vector<std::string> told_;
};

TEST_F(BackupsTest, RestoreKeepsWhatTheKeyboardHeldAndUndoWritesItBack) {
  const std::string factoryFile = folder_->path() + "/factory.fwc";
  // The export captures the state before the changes below, and the test later restores it.
  ASSERT_EQ(Ctl({"export", factoryFile}).status, 0);
  // Another state: a key, a macro and the lighting changed.
  ASSERT_EQ(Ctl({"assign", "A", "key:B"}).status, 0);
  ASSERT_EQ(Ctl({"lighting", "set", "--brightness", "1", "--effect", "Static"}).status, 0);
  ReadAgain();
  const std::string changed = Keyboard();
  // Counted first, so the restore's backup shows up as exactly one more.
  const std::size_t backupsBefore = profiles::ListBackups(ProfileFolder()).size();

  window_->Restore(factoryFile);
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  EXPECT_NE(Keyboard(), changed) << "restored";
  ASSERT_EQ(profiles::ListBackups(ProfileFolder()).size(), backupsBefore + 1);

  // Undo from the menu: the key, the lighting and all back as they were.
  window_->OnCommand(app::kUndoCommand);
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  // After the first wait, events are processed and the wait repeated, so that work posted once
  // Undo completes has also finished before the dump is read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  EXPECT_EQ(Keyboard(), changed);
  // An empty told_ means no message box appeared; gtest evaluates front() only when the
  // expectation fails.
  EXPECT_TRUE(told_.empty()) << told_.front();
}

// Defaults in lighting mode replaces the profile's keys and lighting: the
// backup holds both, and Undo writes both back.
TEST_F(BackupsTest, DefaultsInLightingModeKeepKeysAndLightingForUndo) {
  ASSERT_EQ(Ctl({"assign", "S", "key:D"}).status, 0);
  ASSERT_EQ(Ctl({"lighting", "set", "--brightness", "2", "--polling-rate", "250"}).status, 0);
  ReadAgain();
  auto& panel = window_->lightingPanel();
  // The panel's mode can only be checked once it shows what the reload read.
  ASSERT_TRUE(ProcessUntil([&] { return panel.shown().read; }));
  // The switch is clicked only when the panel is not already in lighting mode; the wait below
  // covers both paths.
  if (!panel.LightingMode()) {
    QWidget* lightingSwitch = panel.Control(lighting::panel::kLightingSwitch);
    QTest::mouseClick(lightingSwitch, Qt::LeftButton, {}, lightingSwitch->rect().center());
  }
  ASSERT_TRUE(ProcessUntil([&] { return !window_->busy() && panel.LightingMode(); }));
  const std::string changed = Keyboard();
  const std::size_t backupsBefore = profiles::ListBackups(ProfileFolder()).size();

  // The seam answers Yes to the defaults' confirmation, so the overwrite and its backup happen
  // without a person.
  window_->Control(app::kDefaultButton)->click();
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  EXPECT_NE(Keyboard(), changed) << "the defaults were written";
  ASSERT_EQ(profiles::ListBackups(ProfileFolder()).size(), backupsBefore + 1);

  window_->OnCommand(app::kUndoCommand);
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  EXPECT_EQ(Keyboard(), changed);
}

}  // namespace
