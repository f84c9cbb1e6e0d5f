// The key assignment dialog on the real main window (offscreen) against the
// real libCorvial.so and a real simulated keyboard: keys are captured from
// key events carrying the native scan codes X11 and Wayland deliver, lists
// are clicked, and the result is read from the keyboard after the main
// window's Apply.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <cstdlib>

#include "app/main_window.h"
#include "editors/composite_dialog.h"
#include "model/button_table.h"
#include "model/key_assignment.h"
#include "model/key_table.h"
#include "model/macro_area.h"
#include "settings/app_settings.h"
#include "settings/language_table.h"
#include "skin/message_box.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace {

using windowtest::ProcessUntil;

// The main window's button for key A, whose entry sits at position 19 of each profile's key map;
// with six hex characters per entry, A's entry is characters 114 to 119 of the map string.
constexpr int kButtonA = 1058;
constexpr std::size_t kMapIndexA = 19;

// Each test drives the shared main window (window_) and simulated keyboard (sim_) from the window
// suite, so what one test applies is still on the keyboard when the next begins.
class KeyDialogTest : public windowtest::WindowSuite {
 protected:
  // Clicks the key's button and returns the window's key dialog, which may be null; callers assert
  // on it before using it.
  static editors::CompositeDialog* Open(int button) {
    window_->Control(button)->click();
    editors::CompositeDialog* dialog = window_->keyDialog();
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog != nullptr && dialog->isVisible());
    return dialog;
  }
  // A key typed into the dialog: press and release with its native code.
  static void Type(editors::CompositeDialog* dialog, int qtKey, uint32_t evdev) {
    // One press and one release, so the dialog sees a whole keystroke as it would from a real key.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      // The native scan code is the evdev code plus 8, as X11 numbers keys: Left Shift, evdev 42,
      // arrives as 50.
      QKeyEvent event(type, qtKey, Qt::NoModifier, evdev + 8, 0, 0);
      QCoreApplication::sendEvent(dialog, &event);
    }
  }
  static void Choose(editors::ChoicePage& page, QListWidget* list, int row) {
    (void)page;
    // Clicks the centre of the row's rectangle in the viewport, so selection goes through the
    // list's own mouse handling rather than setCurrentRow.
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  }
  // OK in the dialog, then the main window's Apply; A's entry of profile 1.
  static std::string OkAndApply(editors::CompositeDialog* dialog) {
    // Only after OK hides the dialog must the main window hold a pending apply; Apply is then
    // clicked and the wait lasts until the window is idle with nothing pending, so the dump
    // reflects the write.
    dialog->Control(1)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(window_->IsApplyPending());
    window_->Control(app::kApplyButton)->click();
    EXPECT_TRUE(ProcessUntil([] { return !window_->busy() && !window_->IsApplyPending(); }));
    const std::vector<std::string> maps = windowtest::Strings(sim_->Control("dump"), "keymaps");
    // An empty string stands for a dump without three maps, so the caller's comparison fails with
    // a readable value instead of an out-of-range substr.
    return maps.size() == 3 ? maps[0].substr(kMapIndexA * 6, 6) : "";
  }
  static QListWidget* ListOf(editors::CompositeDialog* dialog, const char* skinKey) {
    // Takes the first visible list, so it relies on the current page's list being the only one
    // shown; skinKey only names the list in the failure message.
    for (QListWidget* list : dialog->findChildren<QListWidget*>())
      if (list->isVisible()) return list;
    ADD_FAILURE() << "no list shown for " << skinKey;
    return nullptr;
  }
};

// Each case opens the dialog anew, so every result is A's entry after one apply and the previous
// case's value is overwritten.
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
  // Keeps the index of the last media table row with consumer usage 0xE9; it stays -1 when none
  // matches and the assert stops the test.
  for (std::size_t i = 0; i < model::MediaTable().size(); ++i)
    if (model::MediaTable()[i].consumerUsage == 0xE9) volumeUp = static_cast<int>(i);
  ASSERT_GE(volumeUp, 0);
  editors::CompositeDialog* dialog = Open(kButtonA);
  dialog->Control(1030)->click();
  Choose(dialog->mediaPage(), ListOf(dialog, "FUNC_MEDIA_SELECT"), volumeUp);
  EXPECT_EQ(OkAndApply(dialog), "03e900");

  // Keyboard function 4.
  dialog = Open(kButtonA);
  // A now plays volume up, so the dialog reopens on the media page instead of the single-key page.
  EXPECT_EQ(dialog->page(), editors::CompositeDialog::kPageMedia) << "opens on the key's page";
  dialog->Control(1031)->click();
  Choose(dialog->functionPage(), ListOf(dialog, "FUNC_FUNCTION_SELECT"), 4);
  EXPECT_EQ(OkAndApply(dialog), "050504");

  // The key itself: its factory entry again.
  dialog = Open(kButtonA);
  dialog->Control(1028)->click();
  // Evdev 30 is the key A itself, so choosing it again restores A's factory entry.
  Type(dialog, Qt::Key_A, 30);
  EXPECT_EQ(OkAndApply(dialog), "020204");
}

using windowtest::KeyboardMacros;

TEST_F(KeyDialogTest, ARecordedMacroReachesTheKeyboardWithItsPausesAndName) {
  // Once with measured pauses and once without: the measured run stores the 300 ms the fake tick
  // advances between press and release, the other stores a fixed 50 ms.
  for (const bool measure : {true, false}) {
    editors::CompositeDialog* dialog = Open(kButtonA);
    ASSERT_NE(dialog, nullptr);
    uint32_t now = 5000;
    // The macro page reads time through this lambda, so advancing `now` controls the recorded
    // pauses exactly.
    dialog->macroPage().SetTick([&] { return now; });
    dialog->Control(1029)->click();
    editors::MacroPage& page = dialog->macroPage();
    if (page.selected() == nullptr) page.AddMacro();
    ASSERT_NE(page.selected(), nullptr);
    // Clearing the actions asks for confirmation; the seam answers Yes, and the empty seam set
    // afterwards stops later boxes from being answered silently.
    skin::SetMessageSeam([](const QString&, const QString&, QMessageBox::StandardButtons) {
      return QMessageBox::Yes;
    });
    page.ClearActions();
    skin::SetMessageSeam({});
    page.SetRecordDelay(measure);
    // Read back from the user settings right after SetRecordDelay, before OK or Apply, so the
    // option must be written immediately as 1 or 0.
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
    // The last action, the release, carries no pause.
    EXPECT_EQ(page.actions()[1].delay, 0u);
    const std::u16string name = page.selected()->Name();
    const std::string entry = OkAndApply(dialog);
    // The first four characters of A's entry mark it as playing a macro; the last two hold which
    // one.
    EXPECT_EQ(entry.substr(0, 4), "0501") << "A plays a macro";
    const model::MacroList onKeyboard = KeyboardMacros(sim_->Control("dump"));
    ASSERT_FALSE(onKeyboard.empty());
    const model::MacroRecord& stored = onKeyboard.back();
    EXPECT_EQ(stored.Name(), name);
    const std::vector<model::MacroAction> actions = stored.Actions();
    ASSERT_EQ(actions.size(), 2u);
    // Evdev 30 in hex is 0x1E, so the recorded action carries the evdev code of the typed key.
    EXPECT_EQ(actions[0].code, 0x01E);
    EXPECT_EQ(actions[0].delay, measure ? 300u : 50u);
    EXPECT_EQ(actions[1].release, 1);
  }
}

// One hundred macros is the limit: the hundred-and-first AddMacro leaves the count at 100 and
// shows one message mentioning 100.
TEST_F(KeyDialogTest, TheHundredAndFirstMacroIsRefusedAndIdsAreReusedLowestFirst) {
  editors::CompositeDialog* dialog = Open(kButtonA);
  ASSERT_NE(dialog, nullptr);
  dialog->Control(1029)->click();
  editors::MacroPage& page = dialog->macroPage();
  std::vector<QString> told;
  while (page.macros().size() < 100) page.AddMacro();
  skin::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    told.push_back(text);
    return QMessageBox::Ok;
  });
  page.AddMacro();
  EXPECT_EQ(page.macros().size(), 100u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(QStringLiteral("100")));
  // Delete ids 7 and 3; the next two get 3, then 7.
  for (uint16_t id : {7, 3}) {
    // Selects the macro with this id by scanning the list, since SelectMacro takes a list
    // position, not an id.
    for (int i = 0; i < static_cast<int>(page.macros().size()); ++i)
      if (page.macros()[static_cast<std::size_t>(i)].Id() == id) page.SelectMacro(i);
    page.DeleteSelectedMacro();
  }
  page.AddMacro();
  // Freed ids are handed out lowest first: 3 before 7, whatever order they were freed in.
  EXPECT_EQ(page.selected()->Id(), 3);
  page.AddMacro();
  EXPECT_EQ(page.selected()->Id(), 7);
  skin::SetMessageSeam({});
  // Cancel discards the hundred added macros, so the main window has nothing to apply.
  dialog->Control(2)->click();  // Cancel: nothing of it kept
  EXPECT_FALSE(window_->IsApplyPending());
}

TEST_F(KeyDialogTest, ActionCellsAreEditedOnScreenWithThePauseRules) {
  editors::CompositeDialog* dialog = Open(kButtonA);
  ASSERT_NE(dialog, nullptr);
  dialog->Control(1029)->click();
  editors::MacroPage& page = dialog->macroPage();
  page.AddMacro();
  uint32_t now = 100;
  page.SetTick([&] { return now; });
  page.ToggleRecording();
  // A held key: its repeats are swallowed, one press and one release stay.
  for (const bool repeat : {false, true, true, true}) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0, QString(), repeat);
    QCoreApplication::sendEvent(dialog, &event);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 30 + 8, 0, 0);
  QCoreApplication::sendEvent(dialog, &release);
  ASSERT_EQ(page.actions().size(), 2u);
  auto* list = dialog->findChild<skin::CReportCtrl*>("FUNC_MACRO_LIST2");
  ASSERT_NE(list, nullptr);
  // Double-clicks the centre of a cell, taking x from the header section's position and width and
  // y from the row's rectangle, and returns whatever cell editor the page then has open.
  auto doubleClick = [&](int row, int column) {
    QRect cell = list->visualItemRect(list->topLevelItem(row));
    const int left = list->header()->sectionViewportPosition(column);
    const QPoint at(left + list->header()->sectionSize(column) / 2, cell.center().y());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return page.cellEditor();
  };

  std::vector<QString> told;
  skin::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    told.push_back(text);
    return QMessageBox::Ok;
  });
  // The pause: typed or pasted text, limited, rounded down to 10 ms. Editing
  // it stops the recording.
  const struct {
    const char* typed;
    uint16_t stored;
    bool toldLimit;
  } pauses[] = {{"-5", 40000, true},
                {"abc", 0, false},
                {"99999999999", 40000, true},
                {"12345", 12340, false}};
  for (const auto& pause : pauses) {
    told.clear();
    auto* edit = qobject_cast<QLineEdit*>(doubleClick(0, 2));
    ASSERT_NE(edit, nullptr) << pause.typed;
    EXPECT_FALSE(page.recording());
    edit->selectAll();
    QTest::keyClicks(edit, pause.typed);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(page.actions()[0].delay, pause.stored) << pause.typed;
    EXPECT_EQ(list->ItemText(0, 2), QString::number(pause.stored));
    EXPECT_EQ(told.size(), pause.toldLimit ? 1u : 0u) << pause.typed;
    if (pause.toldLimit && !told.empty()) {
      EXPECT_TRUE(told[0].contains(QStringLiteral("40000")));
    }
    // Waits for the editor to close before the next double-click, so each round opens a fresh
    // editor.
    EXPECT_TRUE(ProcessUntil([&] { return page.cellEditor() == nullptr; }));
  }
  // The key, from the list of the 106 keys, and the direction.
  auto* keys = qobject_cast<QComboBox*>(doubleClick(0, 0));
  ASSERT_NE(keys, nullptr);
  // The key editor lists exactly 106 keys and starts on the action's current key, 0x01E.
  EXPECT_EQ(keys->count(), 106);
  const int b = model::ListPosOfCode(0x030);
  EXPECT_EQ(keys->currentIndex(), model::ListPosOfCode(0x01E));
  // Emitting activated stands for picking that row, moving the action to code 0x030.
  emit keys->activated(b);
  EXPECT_EQ(page.actions()[0].code, 0x030);
  auto* direction = qobject_cast<QComboBox*>(doubleClick(1, 1));
  ASSERT_NE(direction, nullptr);
  // Row 0 of the direction box makes the second action a press: release becomes 0.
  emit direction->activated(0);
  EXPECT_EQ(page.actions()[1].release, 0);
  // No other column can be edited.
  told.clear();
  // Column 3 is refused with the page's message instead of opening an editor.
  page.BeginEdit(0, 3);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], settings::Text("MACRO_ACTION_ERR_MODIFY").c_str());
  skin::SetMessageSeam({});

  const std::u16string name = page.selected()->Name();
  OkAndApply(dialog);
  const model::MacroList onKeyboard = KeyboardMacros(sim_->Control("dump"));
  ASSERT_FALSE(onKeyboard.empty());
  const model::MacroRecord& stored = onKeyboard.back();
  EXPECT_EQ(stored.Name(), name);
  ASSERT_EQ(stored.ActionCount(), 2);
  EXPECT_EQ(stored.Action(0).code, 0x030);
  // The keyboard holds the last typed pause, 12340, not the recorded one.
  EXPECT_EQ(stored.Action(0).delay, 12340u);
  EXPECT_EQ(stored.Action(1).release, 0);
}

TEST_F(KeyDialogTest, TheGaugeShowsTheMacroMemoryAndTypedValuesAreKeptInBounds) {
  editors::CompositeDialog* dialog = Open(kButtonA);
  ASSERT_NE(dialog, nullptr);
  dialog->Control(1029)->click();
  editors::MacroPage& page = dialog->macroPage();
  auto* bar = dialog->findChild<QProgressBar*>("FUNC_MACRO_MEMORY");
  auto* says = dialog->findChild<QLabel*>("FUNC_MACRO_MEMORY_TEXT");
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(says, nullptr);
  const uint32_t capacity = window_->transfer().macroCapacity();
  ASSERT_GT(capacity, 0u);
  // The gauge text must name the bytes used with names, the bytes used without them and the
  // capacity, and memory() must report the keyboard's capacity.
  auto shows = [&] {
    const editors::MacroPage::Memory m = page.memory();
    EXPECT_EQ(m.capacity, capacity);
    const QString text = bar->text();
    return text.contains(QString::number(m.withNames)) &&
           text.contains(QString::number(capacity)) &&
           text.contains(QString::number(m.withoutNames));
  };
  EXPECT_TRUE(shows());
  EXPECT_TRUE(says->text().isEmpty());

  // A name of 300 characters with a conversion in it: kept to 249, as typed.
  page.AddMacro();
  auto* name = dialog->findChild<QComboBox*>("FUNC_MACRO_LIST");
  ASSERT_NE(name, nullptr);
  name->lineEdit()->selectAll();
  // 296 letters plus the four characters "%s%n" make 300; only the first 249 typed characters
  // stay, all of them letters.
  QTest::keyClicks(name->lineEdit(), QString(296, QLatin1Char('n')) + QStringLiteral("%s%n"));
  EXPECT_EQ(page.selected()->Name(), std::u16string(249, u'n'));
  name->lineEdit()->selectAll();
  // Format conversions are stored as typed, not expanded.
  QTest::keyClicks(name->lineEdit(), QStringLiteral("%s %n"));
  EXPECT_EQ(page.selected()->Name(), u"%s %n");
  EXPECT_TRUE(shows()) << "the name counts";

  // Repeat counts typed and pasted.
  auto* repeat = dialog->findChild<QLineEdit*>("FUNC_MACRO_CYCLES");
  ASSERT_NE(repeat, nullptr);
  const struct {
    const char* typed;
    const char* shown;
  } repeats[] = {{"999", "255"}, {"0", "1"}, {"-5", "1"}, {"abc", "1"}, {"17", "17"}};
  for (const auto& r : repeats) {
    repeat->selectAll();
    repeat->insert(QString::fromLatin1(r.typed));  // as a paste
    EXPECT_EQ(repeat->text(), r.shown) << r.typed;
  }
  EXPECT_EQ(page.repeatCount(), 17);

  // 2002 recorded events: the list keeps 2000, the rest is still kept
  // from the desktop; that list does not fit the keyboard.
  uint32_t now = 0;
  page.SetTick([&] { return now; });
  page.ToggleRecording();
  // 1001 press and release pairs make 2002 events, one tick apart; OnKey takes each one, yet the
  // action list stops at 2000.
  for (int i = 0; i < 1001; ++i) {
    for (const bool release : {false, true}) {
      ++now;
      EXPECT_TRUE(page.OnKey(0x01E, release, false));
    }
  }
  page.ToggleRecording();
  EXPECT_EQ(page.actions().size(), 2000u);
  EXPECT_TRUE(shows());
  EXPECT_EQ(says->text(), settings::Text("EXTRA_MACRO_TOO_LONG").c_str());
  // Too long for the keyboard: the warning text is shown and the gauge's state property is "full".
  EXPECT_EQ(bar->property("state").toString(), QStringLiteral("full"));

  // Lists that fit only without their names, and that fit.
  const model::MacroList before = page.macros();
  // Loads a single macro with a 249-character name and `actions` identical actions, each a 10 ms
  // pause on key 0x01E pressed.
  auto load = [&](int actions) {
    model::MacroList list;
    list.push_back(*model::NewMacro(list, std::u16string(249, u'x')));
    list[0].SetActions(std::vector<model::MacroAction>(static_cast<std::size_t>(actions),
                                                       model::MacroAction{10, 0x01E, 0}));
    page.Load(list, list[0].Id());
  };
  // The test counts a macro as 22 bytes of header, 4 bytes per action and 2 per name character, so
  // 249 characters add 498.
  const int header = 16 + 2 + 4;
  // Filling the capacity when names are left out means the list fits only without names: the tight
  // message and "tight" state.
  load(static_cast<int>((capacity - header) / 4));  // exactly full without names
  EXPECT_EQ(says->text(), settings::Text("EXTRA_PROFILE_SPACE_TIGHT").c_str());
  EXPECT_EQ(bar->property("state").toString(), QStringLiteral("tight"));
  // With 498 bytes left for the name, the list fits with its name and no message is shown.
  load(static_cast<int>((capacity - header - 2 * 249) / 4));  // exactly full with names
  EXPECT_TRUE(says->text().isEmpty());
  EXPECT_TRUE(shows());
  // Restores the list the page had so Cancel leaves the keyboard's macros untouched.
  page.Load(before, 0);
  dialog->Control(2)->click();  // Cancel
  EXPECT_FALSE(window_->IsApplyPending());
}

TEST_F(KeyDialogTest, DeletingTheFirstMacroKeepsEveryProfilesMacroKeysOnTheirMacros) {
  // Looks up the main window control for a key code, 0 if no button row has it.
  auto buttonOf = [](model::KeyCode code) {
    for (const model::KeyButton& row : model::KeyButtons())
      if (row.code == code) return row.controlId;
    return 0;
  };
  // Where a key's factory entry sits in a profile's map.
  const std::vector<std::string> factory = windowtest::Strings(sim_->Control("dump"), "keymaps");
  ASSERT_EQ(factory.size(), 3u);
  // Scans profile 2's factory map six characters at a time; 999 marks an entry not found, which
  // the asserts below 126 reject.
  auto indexOf = [&](const char* entry) {
    for (std::size_t i = 0; i + 6 <= factory[1].size(); i += 6)
      if (factory[1].substr(i, 6) == entry) return i / 6;
    return std::size_t{999};
  };
  const std::size_t mapB = indexOf("020205");
  const std::size_t mapC = indexOf("020206");
  ASSERT_LT(mapB, 126u);
  ASSERT_LT(mapC, 126u);
  // Selects the macro with this name, the last one if several share it, and asserts the selection
  // took.
  auto select = [](editors::MacroPage& page, const char16_t* name) {
    for (std::size_t i = 0; i < page.macros().size(); ++i)
      if (page.macros()[i].Name() == name) page.SelectMacro(static_cast<int>(i));
    ASSERT_EQ(page.selected()->Name(), name);
  };
  // Profile buttons are numbered from kFirstProfileButton; the wait ends only when the window is
  // idle and the requested slot is active.
  auto switchTo = [](int slot) {
    window_->OnCommand(app::kFirstProfileButton + slot);
    EXPECT_TRUE(
        ProcessUntil([&] { return !window_->busy() && window_->session().ActiveSlot() == slot; }));
  };
  std::vector<QString> asked;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
  // Records every question and answers with `answer`, which the test changes between steps.
  skin::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    asked.push_back(text);
    return answer;
  });

  // Profile 1: the list becomes first, second, third; A plays third.
  switchTo(0);
  editors::CompositeDialog* dialog = Open(kButtonA);
  ASSERT_NE(dialog, nullptr);
  dialog->Control(1029)->click();
  editors::MacroPage& page = dialog->macroPage();
  while (page.selected() != nullptr) page.DeleteSelectedMacro();
  for (const char16_t* name : {u"first", u"second", u"third"}) {
    page.AddMacro();
    page.Rename(QString::fromUtf16(name));
  }
  select(page, u"third");
  // Entries name macros by list position: third sits at position 2, so A's entry ends in 02.
  EXPECT_EQ(OkAndApply(dialog), "050102");

  // Profile 2: B plays second.
  switchTo(1);
  dialog = Open(buttonOf(0x030));
  dialog->Control(1029)->click();
  select(page, u"second");
  OkAndApply(dialog);

  // Profile 2 still: deleting third, which A plays in profile 1, asks
  // first, and No keeps it; first goes without a question. C plays what is
  // then selected.
  dialog = Open(buttonOf(0x02E));
  dialog->Control(1029)->click();
  select(page, u"third");
  asked.clear();
  answer = QMessageBox::No;
  // Third is played by A in profile 1, so deleting it asks; No keeps all three.
  page.DeleteSelectedMacro();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], settings::Text("MACRO_DELETE_CONFIRM_OF_KEYS").c_str());
  EXPECT_EQ(page.macros().size(), 3u);
  select(page, u"first");
  // First is played by no key, so it goes without a question and asked stays at one.
  page.DeleteSelectedMacro();
  EXPECT_EQ(asked.size(), 1u);
  OkAndApply(dialog);

  const std::string dump = sim_->Control("dump");
  const model::MacroList onKeyboard = KeyboardMacros(dump);
  ASSERT_EQ(onKeyboard.size(), 2u);
  EXPECT_EQ(onKeyboard[0].Name(), u"second");
  EXPECT_EQ(onKeyboard[1].Name(), u"third");
  const std::vector<std::string> maps = windowtest::Strings(dump, "keymaps");
  ASSERT_EQ(maps.size(), 3u);
  // With first gone, third moves from position 2 to 1, and A's entry in profile 1 is rewritten
  // from 050102 to 050101 though that profile was never opened.
  EXPECT_EQ(maps[0].substr(kMapIndexA * 6, 6), "050101") << "profile 1's A still plays third";
  // Second moves from position 1 to 0, so B's entry follows it.
  EXPECT_EQ(maps[1].substr(mapB * 6, 6), "050100") << "profile 2's B still plays second";
  EXPECT_EQ(maps[1].substr(mapC * 6, 6), "050100");

  // The last macros deleted: the keys that played them are back to their
  // own function, and so is the key applied from the empty macro page.
  switchTo(0);
  answer = QMessageBox::Yes;
  dialog = Open(kButtonA);
  while (page.selected() != nullptr) page.DeleteSelectedMacro();
  EXPECT_EQ(page.macros().size(), 0u);
  EXPECT_EQ(OkAndApply(dialog), "020204");
  skin::SetMessageSeam({});
  const std::string after = sim_->Control("dump");
  EXPECT_TRUE(KeyboardMacros(after).empty());
  // Profile 2's B is back to its factory entry, found earlier by indexOf.
  EXPECT_EQ(windowtest::Strings(after, "keymaps")[1].substr(mapB * 6, 6), "020205");
}

TEST_F(KeyDialogTest, TheMacroButtonOpensTheMacroEditorAlone) {
  window_->OnCommand(app::kMacroButton);
  editors::CompositeDialog* dialog = window_->keyDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->page(), editors::CompositeDialog::kPageMacro);
  // Opened from the macro button, the dialog starts on the macro page and each other page control
  // is disabled.
  for (int other : {1028, 1030, 1031, 1032}) EXPECT_FALSE(dialog->Control(other)->isEnabled());
  dialog->Control(2)->click();
}

// Last: the keyboard leaves and comes back here.
TEST_F(KeyDialogTest, CancelAndRemovalApplyNothingAndTheCaptureStaysInTheDialog) {
  // A key typed after this must not outlive Cancel.
  editors::CompositeDialog* dialog = Open(kButtonA);
  dialog->Control(1028)->click();  // whatever A does now: the single-key page
  Type(dialog, Qt::Key_Shift, 42);
  // The dialog counts itself changed, yet Cancel must still leave nothing to apply.
  EXPECT_TRUE(dialog->modified());
  dialog->Control(2)->click();  // Cancel
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(window_->IsApplyPending());

  // A key typed into the main window is not captured.
  dialog = Open(kButtonA);
  // Hidden, not closed: the key then goes to the main window, and the dialog must not take it.
  dialog->hide();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 48 + 8, 0, 0);
  QCoreApplication::sendEvent(window_, &press);
  EXPECT_FALSE(dialog->modified());

  // The keyboard leaves while the dialog is open: it closes, nothing applied.
  dialog = Open(kButtonA);
  Type(dialog, Qt::Key_Shift, 42);
  // An empty reply from the simulator is what the test treats as success.
  ASSERT_EQ(sim_->Control("unplug"), "");
  EXPECT_TRUE(ProcessUntil([&] { return !dialog->isVisible(); }));
  EXPECT_FALSE(window_->IsApplyPending());
  // The keyboard is plugged back and the wait lasts until the window has reconnected, so anything
  // run after this test finds the window idle.
  ASSERT_EQ(sim_->Control("plug"), "");
  EXPECT_TRUE(ProcessUntil([] { return !window_->busy(); }));
}

}  // namespace
