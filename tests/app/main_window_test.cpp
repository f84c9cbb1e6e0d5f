// The real main window on Qt's offscreen platform against the real
// libCorvial.so and a real simulated keyboard: what the keyboard holds is
// checked through the simulator, not through widgets.
#include "app/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <cstdlib>

#include "app/single_instance.h"
#include "model/button_table.h"
#include "settings/app_settings.h"
#include "settings/language_table.h"
#include "skin/message_box.h"
#include "skin/skin_layout.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace {

using windowtest::Field;
using windowtest::ProcessUntil;

// Each string in the dump's "keymaps" list is one profile's key map, six hex characters per key
// position, so key position 19 is read as substr(19 * 6, 6), which starts 114 characters in.
std::vector<std::string> KeyMaps(const std::string& dump) {
  return windowtest::Strings(dump, "keymaps");
}

// The steps share one window and one simulated keyboard and run in order: each relies on the
// active profile, pending flag and flip state left by the one before it.
TEST(MainWindowTest, TheWindowFollowsTheKeyboardAndWritesWhatTheUserChose) {
  testsupport::TempFolder folder;
  mkdir((folder.path() + "/run").c_str(), 0700);
  // All program data, settings and runtime files go under the temporary folder, so the run starts
  // empty and touches nothing outside it.
  setenv("CORVIAL_SIM_DIR", (folder.path() + "/sim").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder.path() + "/run").c_str(), 1);
  // The callback pins the language id, so settings::Text gives the same strings that the prompts
  // are compared against.
  settings::LanguageTable languages(QUORVANE_PROGRAM_DIR, nullptr, [] { return uint16_t{0x0409}; });
  settings::InstallLanguageTable(&languages);
  std::vector<QString> messages;
  QMessageBox::StandardButton answer = QMessageBox::Ok;
  // Every message text is recorded and answered with `answer`, which later steps set to Yes or No
  // to choose a branch.
  skin::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    messages.push_back(text);
    return answer;
  });
  // The simulator is started before the window, so Initialise finds a keyboard and the arrival
  // happens at once.
  testsupport::SimProcess sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state");

  bool closed = false;
  app::CQuorvaneDlg::Options options;
  options.programFolder = QUORVANE_PROGRAM_DIR;
  options.closed = [&] { closed = true; };
  auto window = std::make_unique<app::CQuorvaneDlg>(options);
  window->Initialise();

  // The arrival reads the whole keyboard, writes the working file and opens
  // the window, once.
  ASSERT_TRUE(ProcessUntil([&] { return window->isVisible() && !window->busy(); }));
  const std::string stats = sim.Control("stats");
  // The stats reply has the form name=value; the number after '=' counts the requests the keyboard
  // received, at least 1 + 7 + 1 + 21 + 1 = 31 for a full read.
  const long received = std::stol(stats.substr(stats.find('=') + 1));
  EXPECT_GE(received, 1 + 7 + 1 + 21 + 1) << "settings, matrix, three key maps, macros";
  struct stat info;
  EXPECT_EQ(stat((folder.path() + "/data/M710LTX_204-Q/$Profile0").c_str(), &info), 0);
  EXPECT_FALSE(window->store().Unread());
  EXPECT_EQ(window->shownSlot(), 0) << "the keyboard's active profile";

  // A profile button makes its profile the keyboard's active one.
  window->Control(app::kFirstProfileButton + 2)->click();
  ASSERT_TRUE(ProcessUntil([&] { return Field(sim.Control("dump"), "active_profile") == "2"; }));
  ASSERT_TRUE(ProcessUntil([&] { return !window->busy() && window->shownSlot() == 2; }));

  // Apply writes the active profile's key map.
  {
    // Store edits are made under the store's mutex.
    std::lock_guard lock(window->store().mutex());
    // Key code 0x1E is key position 19 in the keyboard's map, which "000000" marks as disabled.
    window->store().SetAction(2, 0x1E, model::kActionDisabled, 0, 0);
  }
  // Marks the edit as unapplied; both the Apply button and the prompt at a profile switch depend
  // on this flag.
  window->session().SetApplyPending(true);
  window->Control(app::kApplyButton)->click();
  ASSERT_TRUE(ProcessUntil([&] { return !window->IsApplyPending() && !window->busy(); }));
  const std::vector<std::string> maps = KeyMaps(sim.Control("dump"));
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(maps[2].substr(19 * 6, 6), "000000") << "A disabled in profile 2";
  EXPECT_EQ(maps[0].substr(19 * 6, 6), "020204") << "the other profiles as they were";

  // Unapplied edits and another profile: asked; Yes applies them to the
  // profile being left first, No drops them.
  messages.clear();
  {
    std::lock_guard lock(window->store().mutex());
    // Key code 0x20 (D) sits at key position 35.
    window->store().SetAction(2, 0x20, model::kActionDisabled, 0, 0);  // D
  }
  window->session().SetApplyPending(true);
  answer = QMessageBox::Yes;
  window->Control(app::kFirstProfileButton)->click();
  ASSERT_TRUE(ProcessUntil([&] { return Field(sim.Control("dump"), "active_profile") == "0"; }));
  ASSERT_TRUE(ProcessUntil([&] { return !window->busy(); }));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(), settings::Text("PROFILE_SELECT_PROMPT"));
  // Yes applied D to profile 2 before the switch to profile 0 was made.
  EXPECT_EQ(KeyMaps(sim.Control("dump"))[2].substr(35 * 6, 6), "000000") << "D, applied to 2";
  {
    std::lock_guard lock(window->store().mutex());
    window->store().SetAction(0, 0x20, model::kActionDisabled, 0, 0);
  }
  window->session().SetApplyPending(true);
  answer = QMessageBox::No;
  window->Control(app::kFirstProfileButton + 2)->click();
  ASSERT_TRUE(ProcessUntil([&] { return Field(sim.Control("dump"), "active_profile") == "2"; }));
  ASSERT_TRUE(ProcessUntil([&] { return !window->busy(); }));
  // No left profile 0's D at its earlier value, and the pending flag is cleared.
  EXPECT_EQ(KeyMaps(sim.Control("dump"))[0].substr(35 * 6, 6), "020207") << "dropped";
  EXPECT_FALSE(window->IsApplyPending());
  messages.clear();

  answer = QMessageBox::Ok;

  // The bank key: the indicator report goes out and the captions follow.
  ASSERT_EQ(sim.Control("event bank"), "");
  // The bank event should make the program send the indicator report and update caption 1000.
  ASSERT_TRUE(ProcessUntil([&] { return Field(sim.Control("dump"), "indicator") == "\"0503\""; }));
  ASSERT_TRUE(ProcessUntil([&] { return window->Control(1000)->text() == QStringLiteral("B1"); }));

  // Flip: stored, F1..F4 traded for D1..D6, and the hover arrow of a Flip
  // button points back up.
  window->OnCommand(app::kFlipButtonLeft);
  // The flip is stored as 1 in the user settings; control 1010 is disabled and the first D key
  // enabled.
  EXPECT_EQ(settings::ApplicationSettings(settings::UserRegistry()).ReadFlip(), 1);
  EXPECT_FALSE(window->Control(1010)->isEnabled());
  EXPECT_TRUE(window->Control(model::kFirstDKeyButtonId)->isEnabled());
  // A synthetic enter event brings up the hover arrow without a real pointer.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(window->Control(app::kFlipButtonLeft), &enter);
  const std::string skinFile = std::string(QUORVANE_PROGRAM_DIR) + "/" + skin::kMainSkin;
  const skin::SkinRect at = skin::ReadSkinRect(skinFile, skin::kButtonSection2, "LEFT_ARROW");
  const skin::SkinRect sprite =
      skin::ReadSkinRect(skinFile, skin::kButtonSection2, "UP_ARROW_LEFT1");
  const QImage sheet(QStringLiteral(QUORVANE_PROGRAM_DIR "/Skins/Arrow.jpg"));
  // The grabbed patch at LEFT_ARROW's position is compared pixel for pixel with the UP_ARROW_LEFT1
  // sprite of Arrow.jpg; both sides are converted to RGB32 so the two image formats do not decide
  // the result.
  EXPECT_EQ(window->grab(QRect(at.left, at.top, sprite.width, sprite.height))
                .toImage()
                .convertToFormat(QImage::Format_RGB32),
            sheet.copy(sprite.left, sprite.top, sprite.width, sprite.height)
                .convertToFormat(QImage::Format_RGB32));
  window->OnCommand(app::kFlipButtonRight);
  EXPECT_TRUE(window->Control(1010)->isEnabled());
  EXPECT_FALSE(window->Control(model::kFirstDKeyButtonId)->isEnabled());

  // Removal hides the window and the About box; Close ends the program.
  window->OnCommand(app::kTrayAboutCommand);
  ASSERT_NE(window->aboutBox(), nullptr);
  EXPECT_TRUE(window->aboutBox()->isVisible());
  // Unplugging must hide both the window and the About box opened just before.
  ASSERT_EQ(sim.Control("unplug"), "");
  ASSERT_TRUE(ProcessUntil([&] { return !window->isVisible(); }));
  EXPECT_FALSE(window->aboutBox()->isVisible());
  window->Close();
  EXPECT_TRUE(closed);
  // The window is destroyed before the seam and the language table are removed, because the seam
  // lambda refers to this function's locals.
  window.reset();
  skin::SetMessageSeam({});
  settings::InstallLanguageTable(nullptr);
}

}  // namespace
