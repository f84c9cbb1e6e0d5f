// The main window's menu (Restore, Backup, the firmware update dialog) on
// the real window (offscreen) against the real libCorvial.so and a real
// simulated keyboard: files come from a chooser seam, questions from the
// message seam, and the results are read from the keyboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/command_menu.h"
#include "app/main_window.h"
#include "model/key_table.h"
#include "platform/file_io.h"
#include "profiles/profile_file.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/file_chooser.h"
#include "skin/message_box.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"

namespace {

using windowtest::ProcessUntil;

class MenuAndFirmwareTest : public windowtest::WindowSuite {
 protected:
  void SetUp() override {
    skin::SetMessageSeam([this](const QString& text, const QString&, QMessageBox::StandardButtons) {
      told_.push_back(text);
      return answer_;
    });
    skin::SetFileChooserSeam([this](const skin::FileRequest& request) {
      requests_.push_back(request);
      return chosen_;
    });
  }
  void TearDown() override {
    skin::SetMessageSeam({});
    skin::SetFileChooserSeam({});
  }

  static app::CQuorvaneDlg* Window() { return window_; }
  static testsupport::SimProcess& Sim() { return *sim_; }
  static std::string Path(const std::string& name) { return folder_->path() + "/" + name; }
  static std::string Dump() { return Sim().Control("dump"); }
  static long Received() {
    const std::string stats = Sim().Control("stats");
    return std::stol(stats.substr(stats.find('=') + 1));
  }
  // The keyboard's configuration: three key maps and the macro area.
  static std::string Configuration() {
    const std::string dump = Dump();
    std::string all;
    for (const std::string& map : windowtest::Strings(dump, "keymaps")) all += map;
    return all + windowtest::Field(dump, "macro_area");
  }
  static void Idle() {
    ASSERT_TRUE(ProcessUntil([] { return !Window()->busy(); }, 30));
  }
  // Chooses an entry of the main menu, opened by its button.
  void ChooseFromMenu(int command) {
    Window()->OnCommand(app::kMenuButton);
    QMenu* menu = Window()->findChild<QMenu*>(QStringLiteral("main_menu"));
    ASSERT_NE(menu, nullptr);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->data().toInt() == command) chosen = action;
    ASSERT_NE(chosen, nullptr) << command;
    chosen->trigger();
    menu->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  static QString Text(const char* key) { return QString::fromStdString(settings::Text(key)); }

  std::vector<QString> told_;
  QMessageBox::StandardButton answer_ = QMessageBox::Yes;
  std::vector<skin::FileRequest> requests_;
  QString chosen_;
};

// A profile file whose A key sends left Shift in profile 1 and right Shift
// in profile 2, without macros.
void WriteShiftProfile(const std::string& path) {
  model::ConfigStore store;
  std::lock_guard lock(store.mutex());
  profiles::CreateEmptyImage(store, "", 0, true);
  const int slotA = model::SlotOfCode(0x01E);
  store.SetAction(0, slotA, 2, 0, 0x02A);
  store.SetAction(1, slotA, 2, 0, 0x036);
  ASSERT_EQ(profiles::SaveProfileFile(store, false, path), profiles::kProfileOk);
}

TEST_F(MenuAndFirmwareTest, TheMenuHoldsItsCommandsInTheLanguageShown) {
  Window()->OnCommand(app::kMenuButton);
  QMenu* menu = Window()->findChild<QMenu*>(QStringLiteral("main_menu"));
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{Text("MENU_1"), Text("MENU_2"), Text("MENU_6"), Text("MENU_5"),
                                Text("MENU_3"), Text("MENU_4")}));
  menu->close();
  QCoreApplication::processEvents();
}

TEST_F(MenuAndFirmwareTest, TheProfileMenuChecksTheActiveProfileAndSwitchesIt) {
  Idle();
  auto activeProfile = [] { return windowtest::Field(Dump(), "active_profile"); };
  auto popup = [] {
    Window()->OnCommand(app::kProfileMenuControl);
    return Window()->findChild<QMenu*>(QStringLiteral("profile_menu"));
  };
  QMenu* menu = popup();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0]->data().toInt(), 9000);
  EXPECT_TRUE(actions[1]->isSeparator());
  const int active = std::stoi(activeProfile());
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(actions[2 + slot]->data().toInt(), 9001 + slot);
    EXPECT_EQ(actions[2 + slot]->isChecked(), slot == active);
  }
  // The profile manager's button shows the checked entry.
  skin::CPngButton* button = Window()->Control(app::kProfileManagerButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), actions[2 + active]->text());
  EXPECT_EQ(button->toolTip(), Text("PROFILE_TIP") + actions[2 + active]->text());
  // Another profile from the menu becomes the keyboard's active one.
  const int other = (active + 1) % 3;
  actions[2 + other]->trigger();
  menu->close();
  ASSERT_TRUE(ProcessUntil([&] { return activeProfile() == std::to_string(other); }));
  Idle();
  // The default entry stands for no profile: nothing is written.
  menu = popup();
  ASSERT_NE(menu, nullptr);
  menu->actions()[0]->trigger();
  menu->close();
  QCoreApplication::processEvents();
  Idle();
  EXPECT_EQ(activeProfile(), std::to_string(other));
  menu = popup();
  ASSERT_NE(menu, nullptr);
  menu->actions()[2 + active]->trigger();
  menu->close();
  ASSERT_TRUE(ProcessUntil([&] { return activeProfile() == std::to_string(active); }));
  Idle();
}

TEST_F(MenuAndFirmwareTest, BackupAndRestoreMoveTheWholeConfigurationAndBadFilesChangeNothing) {
  Idle();
  const std::string before = Dump();
  // Backup: the chooser opens in the profile folder, for profile files.
  chosen_ = QString::fromStdString(Path("backup.fwc"));
  ChooseFromMenu(app::kBackupCommand);
  Idle();
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_TRUE(requests_[0].save);
  EXPECT_EQ(requests_[0].folder.toStdString(), Window()->transfer().profileFolder());
  EXPECT_TRUE(requests_[0].filter.contains(QStringLiteral("*.fwc")));
  EXPECT_TRUE(told_.empty());
  EXPECT_GE(std::filesystem::file_size(Path("backup.fwc")), 32832u);
  // Into a folder that does not exist: said, nothing written.
  chosen_ = QString::fromStdString(Path("nowhere/backup.fwc"));
  ChooseFromMenu(app::kBackupCommand);
  Idle();
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_TRUE(told_[0].contains(QStringLiteral("nowhere"))) << told_[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));

  // Restore of another configuration: all three key maps and the macro
  // area are written.
  told_.clear();
  WriteShiftProfile(Path("shift.fwc"));
  chosen_ = QString::fromStdString(Path("shift.fwc"));
  ChooseFromMenu(app::kRestoreCommand);
  Idle();
  EXPECT_TRUE(told_.empty());
  const std::string dump = Dump();
  const std::vector<std::string> maps = windowtest::Strings(dump, "keymaps");
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_NE(maps[0].find("020102"), std::string::npos) << "profile 1's A: left Shift";
  EXPECT_NE(maps[1].find("020120"), std::string::npos) << "profile 2's A: right Shift";
  EXPECT_TRUE(windowtest::KeyboardMacros(dump).empty());
  EXPECT_FALSE(Window()->IsApplyPending());

  // Files that are not profile files: both texts, in order, and nothing
  // sent to the keyboard.
  std::ofstream(Path("random.fwc")) << std::string(40000, '\x5A');
  std::filesystem::create_directory(Path("folder.fwc"));
  const std::string shift = Configuration();
  for (const char* bad : {"random.fwc", "folder.fwc", "missing.fwc"}) {
    told_.clear();
    const long received = Received();
    chosen_ = QString::fromStdString(Path(bad));
    ChooseFromMenu(app::kRestoreCommand);
    Idle();
    ASSERT_GE(told_.size(), 1u) << bad;
    EXPECT_EQ(told_.back(), Text("MAIN_PROMPT_INPORT")) << bad;
    if (std::string(bad) == "random.fwc") {
      ASSERT_EQ(told_.size(), 2u);
      EXPECT_TRUE(told_[0].contains(QString::fromStdString(Path(bad))));
    }
    EXPECT_EQ(Received(), received) << bad;
    EXPECT_EQ(Configuration(), shift) << bad;
  }

  // The backup brings the first configuration back: the same key maps and
  // macros (the area is the writer's own, sealed).
  told_.clear();
  chosen_ = QString::fromStdString(Path("backup.fwc"));
  ChooseFromMenu(app::kRestoreCommand);
  Idle();
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(windowtest::Strings(Dump(), "keymaps"), windowtest::Strings(before, "keymaps"));
  EXPECT_EQ(windowtest::KeyboardMacros(Dump()).size(), windowtest::KeyboardMacros(before).size());
}

TEST_F(MenuAndFirmwareTest, TheUpdateKeepsABackupAndOffersItWhenTheKeyboardComesBackChanged) {
  Idle();
  ChooseFromMenu(app::kUpdateCommand);
  profiles::CQuorvane_DlgUpdate* dialog = Window()->updateDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  using Dialog = profiles::CQuorvane_DlgUpdate;

  // No updater chosen, one that is gone, one that cannot run: the fixed
  // messages, nothing sent.
  const long received = Received();
  const std::string updater = Path("updater.sh");
  std::ofstream(updater) << "#!/bin/sh\npwd > \"" << Path("updater.ran") << "\"\n";
  std::filesystem::permissions(updater, std::filesystem::perms::owner_read);
  for (const QString& choice :
       {QString(), QString::fromStdString(Path("gone.sh")), QString::fromStdString(updater)}) {
    chosen_ = choice;
    dialog->ChooseUpdater();
    EXPECT_EQ(dialog->updaterPath(), choice);
    told_.clear();
    dialog->StartUpdate();
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0], choice == QString::fromStdString(updater) ? Dialog::kCannotStart
                                                                  : Dialog::kNoUpdater);
  }
  EXPECT_EQ(Received(), received);
  std::filesystem::permissions(updater, std::filesystem::perms::owner_all);

  // The keyboard's configuration before, and its state to come back with.
  WriteShiftProfile(Path("update-shift.fwc"));
  Window()->Restore(Path("update-shift.fwc"));
  Idle();
  const std::string before = Configuration();
  // Read as another program would, off the window's thread.
  ASSERT_EQ(std::async(std::launch::async,
                       [] { return Window()->transfer().ReadDeviceToFile(Path("export.fwc")); })
                .get(),
            1);
  // A factory keyboard to come back as.
  testsupport::SimProcess factory(folder_->path() + "/sim2", "factory", Path("factory.state"));
  factory.Stop();

  // A keyboard that stays: said, the updater not started.
  ASSERT_EQ(Sim().Control("refuse-boot 1"), "");
  told_.clear();
  dialog->StartUpdate();
  ASSERT_TRUE(ProcessUntil([&] { return !dialog->busy(); }, 10));
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0], Dialog::kBootRefused);
  EXPECT_FALSE(std::filesystem::exists(Path("updater.ran")));

  // Taken: the keyboard leaves, the updater runs in the package folder and
  // the backup is said and equals the keyboard's configuration.
  told_.clear();
  dialog->StartUpdate();
  ASSERT_TRUE(ProcessUntil([&] { return !dialog->isVisible(); }, 10))
      << (told_.empty() ? std::string("nothing said") : told_[0].toStdString());
  EXPECT_TRUE(ProcessUntil([&] { return std::filesystem::exists(Path("updater.ran")); }, 10));
  EXPECT_EQ(dialog->updaterPath(), QString());
  ASSERT_EQ(told_.size(), 1u);
  const std::string folder = Window()->transfer().profileFolder() + "/";
  const std::size_t at = told_[0].toStdString().find(folder);
  ASSERT_NE(at, std::string::npos) << told_[0].toStdString();
  const std::string told = told_[0].toStdString();
  const std::string backup = told.substr(at, told.find(".fwc", at) + 4 - at);
  std::string exported;
  std::string saved;
  platform::ReadWholeFile(Path("export.fwc"), &exported);
  platform::ReadWholeFile(backup, &saved);
  EXPECT_EQ(saved, exported);

  // Back as a factory keyboard: asked, and Yes restores the backup.
  told_.clear();
  answer_ = QMessageBox::Yes;
  ASSERT_EQ(Sim().Control("load " + Path("factory.state")), "");
  ASSERT_EQ(Sim().Control("plug"), "");
  ASSERT_TRUE(ProcessUntil([&] { return !told_.empty(); }, 30));
  EXPECT_EQ(told_[0].toStdString(),
            settings::FormatWithString(settings::Text("EXTRA_FIRMWARE_RESTORE_PROMPT"), backup));
  EXPECT_TRUE(ProcessUntil([&] { return Configuration() == before; }, 30));
  Idle();
}

}  // namespace
