// The key assignment dialog on the real main window (offscreen) against the
// real libCorvial.so and a real simulated keyboard: keys are captured from
// key events carrying the native scan codes X11 and Wayland deliver, lists
// are clicked, and the result is read from the keyboard after the main
// window's Apply.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <cstdlib>

#include "app/main_window.h"
#include "editors/composite_dialog.h"
#include "model/key_table.h"
#include "model/macro_area.h"
#include "settings/app_settings.h"
#include "settings/language_table.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace {

using windowtest::ProcessUntil;

constexpr int kButtonA = 1058;
constexpr std::size_t kMapIndexA = 19;

class KeyDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setup_ = new windowtest::WindowOnKeyboard;
    folder_ = &setup_->folder;
    sim_ = &setup_->sim;
    window_ = setup_->window.get();
    ASSERT_TRUE(ProcessUntil([] { return window_->isVisible() && !window_->busy(); }));
  }
  static void TearDownTestSuite() {
    delete setup_;
    setup_ = nullptr;
  }

  static editors::CompositeDialog* Open(int button) {
    window_->Control(button)->click();
    editors::CompositeDialog* dialog = window_->keyDialog();
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog != nullptr && dialog->isVisible());
    return dialog;
  }
  // A key typed into the dialog: press and release with its native code.
  static void Type(editors::CompositeDialog* dialog, int qtKey, uint32_t evdev) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, qtKey, Qt::NoModifier, evdev + 8, 0, 0);
      QCoreApplication::sendEvent(dialog, &event);
    }
  }
  static void Choose(editors::ChoicePage& page, QListWidget* list, int row) {
    (void)page;
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }
  // OK in the dialog, then the main window's Apply; A's entry of profile 1.
  static std::string OkAndApply(editors::CompositeDialog* dialog) {
    dialog->Control(1)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(window_->IsApplyPending());
    window_->Control(app::kApplyButton)->click();
    EXPECT_TRUE(ProcessUntil([] { return !window_->busy() && !window_->IsApplyPending(); }));
    const std::vector<std::string> maps = windowtest::Strings(sim_->Control("dump"), "keymaps");
    return maps.size() == 3 ? maps[0].substr(kMapIndexA * 6, 6) : "";
  }
  static QListWidget* ListOf(editors::CompositeDialog* dialog, const char* skinKey) {
    for (QListWidget* list : dialog->findChildren<QListWidget*>())
      if (list->isVisible()) return list;
    ADD_FAILURE() << "no list shown for " << skinKey;
    return nullptr;
  }

  static testsupport::TempFolder* folder_;
  static windowtest::WindowOnKeyboard* setup_;
  static testsupport::SimProcess* sim_;
  static app::CQuorvaneDlg* window_;
};

testsupport::TempFolder* KeyDialogTest::folder_ = nullptr;
windowtest::WindowOnKeyboard* KeyDialogTest::setup_ = nullptr;
testsupport::SimProcess* KeyDialogTest::sim_ = nullptr;
app::CQuorvaneDlg* KeyDialogTest::window_ = nullptr;

TEST_F(KeyDialogTest, CapturedKeysAndChosenFunctionsReachTheKeyboard) {
  // Left Shift and right Win, told apart from their neighbours by the
  // native scan code.
  const struct {
    int qtKey;
    uint32_t evdev;
    const char* bytes;
  } keys[] = {{Qt::Key_Shift, 42, "020102"}, {Qt::Key_Super_R, 126, "020180"}};
  for (const auto& key : keys) {
    editors::CompositeDialog* dialog = Open(kButtonA);
    ASSERT_NE(dialog, nullptr);
    Type(dialog, key.qtKey, key.evdev);
    EXPECT_EQ(OkAndApply(dialog), key.bytes);
  }

  // Volume up from the multimedia page.
  int volumeUp = -1;
  for (std::size_t i = 0; i < model::MediaTable().size(); ++i)
    if (model::MediaTable()[i].consumerUsage == 0xE9) volumeUp = static_cast<int>(i);
  ASSERT_GE(volumeUp, 0);
  editors::CompositeDialog* dialog = Open(kButtonA);
  dialog->Control(1030)->click();
  Choose(dialog->mediaPage(), ListOf(dialog, "FUNC_MEDIA_SELECT"), volumeUp);
  EXPECT_EQ(OkAndApply(dialog), "03e900");

  // Keyboard function 4.
  dialog = Open(kButtonA);
  EXPECT_EQ(dialog->page(), editors::CompositeDialog::kPageMedia) << "opens on the key's page";
  dialog->Control(1031)->click();
  Choose(dialog->functionPage(), ListOf(dialog, "FUNC_FUNCTION_SELECT"), 4);
  EXPECT_EQ(OkAndApply(dialog), "050504");

  // The key itself: its factory entry again.
  dialog = Open(kButtonA);
  dialog->Control(1028)->click();
  Type(dialog, Qt::Key_A, 30);
  EXPECT_EQ(OkAndApply(dialog), "020204");
}

// The macro area on the keyboard, decoded.
model::MacroList KeyboardMacros(const std::string& dump) {
  const std::string hex = windowtest::Field(dump, "macro_area");
  std::vector<uint8_t> area;
  for (std::size_t at = 1; at + 2 <= hex.size() - 1; at += 2)
    area.push_back(static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return model::DecodeMacroArea(area, u"Macro ");
}

TEST_F(KeyDialogTest, ARecordedMacroReachesTheKeyboardWithItsPausesAndName) {
  for (const bool measure : {true, false}) {
    editors::CompositeDialog* dialog = Open(kButtonA);
    ASSERT_NE(dialog, nullptr);
    uint32_t now = 5000;
    dialog->macroPage().SetTick([&] { return now; });
    dialog->Control(1029)->click();
    editors::MacroPage& page = dialog->macroPage();
    if (page.selected() == nullptr) page.AddMacro();
    ASSERT_NE(page.selected(), nullptr);
    app::SetMessageSeam([](const QString&, const QString&, QMessageBox::StandardButtons) {
      return QMessageBox::Yes;
    });
    page.ClearActions();
    app::SetMessageSeam({});
    page.SetRecordDelay(measure);
    EXPECT_EQ(settings::ApplicationSettings(settings::UserRegistry())
                  .ReadRecordDelayOption(settings::LanguageIndex()),
              measure ? 1 : 0)
        << "stored at once";
    page.ToggleRecording();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0);
    QCoreApplication::sendEvent(dialog, &press);
    now += 300;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0);
    QCoreApplication::sendEvent(dialog, &release);
    page.ToggleRecording();
    ASSERT_EQ(page.actions().size(), 2u);
    EXPECT_EQ(page.actions()[0].delay, measure ? 300u : 50u);
    EXPECT_EQ(page.actions()[1].delay, 0u);
    const std::u16string name = page.selected()->Name();
    const std::string entry = OkAndApply(dialog);
    EXPECT_EQ(entry.substr(0, 4), "0501") << "A plays a macro";
    const model::MacroList onKeyboard = KeyboardMacros(sim_->Control("dump"));
    ASSERT_FALSE(onKeyboard.empty());
    const model::MacroRecord& stored = onKeyboard.back();
    EXPECT_EQ(stored.Name(), name);
    const std::vector<model::MacroAction> actions = stored.Actions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].code, 0x01E);
    EXPECT_EQ(actions[0].delay, measure ? 300u : 50u);
    EXPECT_EQ(actions[1].release, 1);
  }
}

TEST_F(KeyDialogTest, TheHundredAndFirstMacroIsRefusedAndIdsAreReusedLowestFirst) {
  editors::CompositeDialog* dialog = Open(kButtonA);
  ASSERT_NE(dialog, nullptr);
  dialog->Control(1029)->click();
  editors::MacroPage& page = dialog->macroPage();
  std::vector<QString> told;
  while (page.macros().size() < 100) page.AddMacro();
  app::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    told.push_back(text);
    return QMessageBox::Ok;
  });
  page.AddMacro();
  EXPECT_EQ(page.macros().size(), 100u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(QStringLiteral("100")));
  // Delete ids 7 and 3; the next two get 3, then 7.
  for (uint16_t id : {7, 3}) {
    for (int i = 0; i < static_cast<int>(page.macros().size()); ++i)
      if (page.macros()[static_cast<std::size_t>(i)].Id() == id) page.SelectMacro(i);
    page.DeleteSelectedMacro();
  }
  page.AddMacro();
  EXPECT_EQ(page.selected()->Id(), 3);
  page.AddMacro();
  EXPECT_EQ(page.selected()->Id(), 7);
  app::SetMessageSeam({});
  dialog->Control(2)->click();  // Cancel: nothing of it kept
  EXPECT_FALSE(window_->IsApplyPending());
}

TEST_F(KeyDialogTest, TheMacroButtonOpensTheMacroEditorAlone) {
  window_->OnCommand(app::kMacroButton);
  editors::CompositeDialog* dialog = window_->keyDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->page(), editors::CompositeDialog::kPageMacro);
  for (int other : {1028, 1030, 1031, 1032}) EXPECT_FALSE(dialog->Control(other)->isEnabled());
  dialog->Control(2)->click();
}

// Last: the keyboard leaves and comes back here.
TEST_F(KeyDialogTest, CancelAndRemovalApplyNothingAndTheCaptureStaysInTheDialog) {
  editors::CompositeDialog* dialog = Open(kButtonA);
  dialog->Control(1028)->click();  // whatever A does now: the single-key page
  Type(dialog, Qt::Key_Shift, 42);
  EXPECT_TRUE(dialog->modified());
  dialog->Control(2)->click();  // Cancel
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(window_->IsApplyPending());

  // A key typed into the main window is not captured.
  dialog = Open(kButtonA);
  dialog->hide();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 48 + 8, 0, 0);
  QCoreApplication::sendEvent(window_, &press);
  EXPECT_FALSE(dialog->modified());

  // The keyboard leaves while the dialog is open: it closes, nothing applied.
  dialog = Open(kButtonA);
  Type(dialog, Qt::Key_Shift, 42);
  ASSERT_EQ(sim_->Control("unplug"), "");
  EXPECT_TRUE(ProcessUntil([&] { return !dialog->isVisible(); }));
  EXPECT_FALSE(window_->IsApplyPending());
  ASSERT_EQ(sim_->Control("plug"), "");
  EXPECT_TRUE(ProcessUntil([] { return !window_->busy(); }));
}

}  // namespace
