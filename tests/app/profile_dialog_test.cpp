// The profile manager on the real main window (offscreen) against the real
// libCorvial.so and a real simulated keyboard: check boxes are clicked,
// file choosers and messages answer through their seams, and the result is
// read from the keyboard's dump, the files and the settings.
#include "profiles/dialogs/profile_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QUrl>
#include <deque>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "editors/composite_dialog.h"
#include "platform/file_io.h"
#include "profiles/profile_file.h"
#include "settings/app_settings.h"
#include "skin/file_chooser.h"
#include "skin/message_box.h"
#include "skin/report_ctrl.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"

// Takes the URLs the program opens instead of the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Filled in the order Open is called, so a test can check both how many URLs were opened and
  // which ones.
  std::vector<QUrl> opened;

 public slots:
  // QDesktopServices::setUrlHandler calls this by the method name "Open", so it has to stay a slot
  // that takes a const QUrl&.
  void Open(const QUrl& url) { opened.push_back(url); }
};

namespace {

using profiles::CQuorvane_DlgProfile;
using windowtest::ProcessUntil;

// kButtonA is the main-window control the key test clicks to edit key A. kMapIndexA is A's
// position in a key-map string from the dump, where each entry is six characters, so A's entry
// starts at 19 * 6 = 114.
constexpr int kButtonA = 1058;
constexpr std::size_t kMapIndexA = 19;

// All tests share the suite's static window_ and sim_, so each test starts from whatever keyboard
// state the tests before it left behind.
class ProfileDialogTest : public windowtest::WindowSuite {
 protected:
  // Questions are answered from the answers_ queue, front first. The chooser always returns
  // chosen_. Every text and request is recorded so it can be checked afterwards.
  void SetUp() override {
    skin::SetMessageSeam([this](const QString& text, const QString&, QMessageBox::StandardButtons) {
      told_.push_back(text);
      // Without a queued answer every question gets Ok, so a test that does not expect a question
      // still runs to its end and fails on told_.
      if (answers_.empty()) return QMessageBox::Ok;
      const QMessageBox::StandardButton answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
    skin::SetFileChooserSeam([this](const skin::FileRequest& request) {
      requests_.push_back(request);
      return chosen_;
    });
  }
  // Cancelling a dialog left open keeps its unapplied checks and rows out of the next test, which
  // opens the same window's profile manager.
  void TearDown() override {
    if (CQuorvane_DlgProfile* dialog = window_->profileDialog()) dialog->Cancel();
    skin::SetMessageSeam({});
    skin::SetFileChooserSeam({});
  }

  // A failed open is only an EXPECT, so the pointer is returned even when the dialog did not show.
  static CQuorvane_DlgProfile* Open() {
    window_->Control(app::kProfileManagerButton)->click();
    CQuorvane_DlgProfile* dialog = window_->profileDialog();
    EXPECT_TRUE(dialog != nullptr && dialog->isVisible() && dialog->isOpen());
    return dialog;
  }
  // Looks up a button by its object name, which is the skin key passed in.
  static skin::CPngButton* Button(CQuorvane_DlgProfile* dialog, const char* skinKey) {
    auto* button = dialog->findChild<skin::CPngButton*>(QString::fromLatin1(skinKey));
    EXPECT_NE(button, nullptr) << skinKey;
    return button;
  }
  static skin::CReportCtrl* List(CQuorvane_DlgProfile* dialog) {
    return dialog->findChild<skin::CReportCtrl*>(QStringLiteral("PROGRAM_LIST"));
  }
  // Clicks at the centre of the row's check box in viewport coordinates. An empty rectangle stops
  // the test instead of clicking at a meaningless point.
  static void ClickCheckBox(skin::CReportCtrl* list, int row) {
    const QRect box = list->CheckBoxRect(row);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
  }
  // Clicks the centre of the row's visual rectangle, which selects that row.
  static void ClickRow(skin::CReportCtrl* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(row)).center());
  }
  // Returns the checked row numbers in ascending order. Comparing the result with a one-element
  // vector shows that only that row is checked.
  static std::vector<int> CheckedRows(skin::CReportCtrl* list) {
    std::vector<int> rows;
    for (int row = 0; row < list->RowCount(); ++row)
      if (list->RowHasStates(row, skin::CReportCtrl::kStateChecked)) rows.push_back(row);
    return rows;
  }
  // Waits for an Apply and whatever it left on the device worker.
  static bool Settled(CQuorvane_DlgProfile* dialog) {
    // Both conditions are needed: applying() clearing alone does not mean the device work an Apply
    // started has finished.
    return ProcessUntil([dialog] { return !dialog->applying() && !window_->busy(); });
  }
  // Returns -1 when the dump has no active_profile field, so callers can assert that a profile is
  // active before using the value as a row number.
  static int ActiveOnKeyboard() {
    const std::string field = windowtest::Field(sim_->Control("dump"), "active_profile");
    return field.empty() ? -1 : std::stoi(field);
  }
  // Returns "(none)" when the name is absent from the profiles section. The tests read PROFILE00
  // as the number of rows and PROFILEnn as the path of row nn.
  static std::string Setting(const char* name) {
    return settings::ApplicationSettings(settings::UserRegistry())
        .ReadProfileText(settings::kProfilesSection, name, "(none)");
  }
  // The read status is ignored, and the raw text is used for byte-for-byte comparisons of the
  // settings file before and after.
  static std::string RegistryText() {
    std::string text;
    platform::ReadWholeFile(settings::UserRegistry().path(), &text);
    return text;
  }
  static std::string ProfileFolder() { return window_->transfer().profileFolder(); }
  // "(none)" marks a file that could not be read, which keeps it distinct from a file that is
  // present but empty.
  static std::string FileBytes(const std::string& path) {
    std::string bytes;
    return platform::ReadWholeFile(path, &bytes) == platform::ReadStatus::kOk ? bytes : "(none)";
  }
  // Told exactly once, and nothing else.
  void ExpectToldOnly(const std::string& key) {
    // The size is asserted first so that told_[0] is only read when exactly one message was shown.
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].toStdString(), settings::Text(key));
  }

  std::vector<QString> told_;
  std::deque<QMessageBox::StandardButton> answers_;
  std::vector<skin::FileRequest> requests_;
  QString chosen_;
};

// The dialog is opened twice to show that each opening rebuilds the list from the keyboard, not
// from the previous session.
TEST_F(ProfileDialogTest, OpensWithTheThreeProfilesAndTheActiveOneCheckedEachTime) {
  const int active = ActiveOnKeyboard();
  ASSERT_GE(active, 0);
  // All three rows carry the same path: working file 0 with ".fwc" appended.
  const QString working = QString::fromStdString(window_->transfer().WorkingFilePath(0));
  for (int opening = 0; opening < 2; ++opening) {
    CQuorvane_DlgProfile* dialog = Open();
    skin::CReportCtrl* list = List(dialog);
    ASSERT_NE(list, nullptr);
    // The header texts are compared with fixed literals, not with language-table lookups.
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("激活"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("路径"));
    ASSERT_EQ(list->RowCount(), 3);
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(list->ItemText(row, 0), QString());
      EXPECT_EQ(list->ItemText(row, 1), QStringLiteral("$Profile0"));
      EXPECT_EQ(list->ItemText(row, 2), QString::fromStdString(ProfileFolder() + "/"));
      EXPECT_EQ(dialog->RowPath(row), working + QStringLiteral(".fwc"));
    }
    EXPECT_EQ(CheckedRows(list), std::vector<int>{active});
    EXPECT_FALSE(Button(dialog, "CONTROL2_APPLY")->isEnabled());
    EXPECT_FALSE(window_->ProfileManagerHasUnappliedChanges());

    // A check is a change; the profile switched elsewhere takes it back.
    const int other = (active + 1) % 3;
    // The next profile wraps around: for example, with active 2 the row checked here is (2 + 1) %
    // 3 = 0.
    ClickCheckBox(list, other);
    EXPECT_EQ(CheckedRows(list), std::vector<int>{other}) << "one row checked at a time";
    EXPECT_TRUE(Button(dialog, "CONTROL2_APPLY")->isEnabled());
    EXPECT_TRUE(window_->ProfileManagerHasUnappliedChanges());
    // Only the first opening shows that switching the shown slot from outside takes the check back
    // and clears the change. The second opening closes with the change still made.
    if (opening == 0) {
      window_->ProfileManagerShowSlot(active);
      EXPECT_EQ(CheckedRows(list), std::vector<int>{active});
      EXPECT_TRUE(list->RowHasStates(active, skin::CReportCtrl::kStateSelected));
      EXPECT_FALSE(Button(dialog, "CONTROL2_APPLY")->isEnabled());
      EXPECT_FALSE(window_->ProfileManagerHasUnappliedChanges());
    }

    // Enter and Escape keep it open; F1 opens the program's help.
    UrlCatcher catcher;
    // file: URLs go to the catcher instead of the desktop. The handler is removed again before any
    // expectation can end the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    for (const int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_F1})
      QTest::keyClick(list, static_cast<Qt::Key>(key));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0].toLocalFile().toStdString(),
              std::string(QUORVANE_PROGRAM_DIR) + "/Help/index.html");

    Button(dialog, "CONTROL_CANCEL")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(window_->ProfileManagerHasUnappliedChanges()) << "closed: nothing to apply";
  }
  // Neither opening, nor the change cancelled in it, reached the keyboard.
  EXPECT_EQ(ActiveOnKeyboard(), active);
  EXPECT_TRUE(told_.empty());
}

TEST_F(ProfileDialogTest, CheckingTheSecondRowAndOkSwitchesTheKeyboardAndReadsItAgain) {
  ASSERT_NE(ActiveOnKeyboard(), 1) << "the keyboard starts on another profile";
  // A change in the store the keyboard does not have: gone once it is read.
  model::KeyAction before;
  {
    // The store is locked around each access because the device worker uses the same store.
    std::lock_guard lock(window_->store().mutex());
    before = window_->store().ActionAt(0, 5);
    // Puts into profile 0's slot 5 a value the keyboard does not have, so reading the keyboard
    // again must replace it.
    window_->store().SetAction(0, 5, 3, 0, 0xE9);
  }
  CQuorvane_DlgProfile* dialog = Open();
  ClickCheckBox(List(dialog), 1);
  Button(dialog, "CONTROL_OK")->click();
  // The switch runs off the window's thread: the dialog waits for it.
  EXPECT_TRUE(dialog->applying());
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_TRUE(Settled(dialog));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->modified());

  EXPECT_EQ(ActiveOnKeyboard(), 1);
  EXPECT_EQ(window_->shownSlot(), 1) << "the main window shows the new profile";
  {
    std::lock_guard lock(window_->store().mutex());
    EXPECT_EQ(window_->store().ActionAt(0, 5), before) << "the keyboard was read again";
  }
  const std::string row = window_->transfer().WorkingFilePath(0) + ".fwc";
  // Three rows are saved as the count "3", and each row's path is the same working file.
  EXPECT_EQ(Setting("PROFILE00"), "3");
  for (const char* name : {"PROFILE01", "PROFILE02", "PROFILE03"}) EXPECT_EQ(Setting(name), row);
  EXPECT_TRUE(told_.empty());
}

TEST_F(ProfileDialogTest, TheMainWindowsUnappliedChangesAreAppliedFirstOrDroppedAsAnswered) {
  // The second pass starts from the profile the first pass switched to, because `from` is read
  // again from the keyboard.
  for (const bool applyThem : {true, false}) {
    SCOPED_TRACE(applyThem ? "applied" : "dropped");
    const int from = ActiveOnKeyboard();
    const std::string keyA =
        windowtest::Strings(sim_->Control("dump"), "keymaps")[from].substr(kMapIndexA * 6, 6);
    // A becomes Left Shift in the main window, not applied.
    window_->Control(kButtonA)->click();
    editors::CompositeDialog* keyDialog = window_->keyDialog();
    ASSERT_TRUE(keyDialog != nullptr && keyDialog->isVisible());
    keyDialog->Control(1028)->click();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_Shift, Qt::NoModifier, 42 + 8, 0, 0);
      QCoreApplication::sendEvent(keyDialog, &event);
    }
    keyDialog->Control(1)->click();
    ASSERT_TRUE(window_->IsApplyPending());
    // A applied becomes "020102", the same value the menu tests expect for left Shift. A dropped
    // keeps its old entry, and the next line makes sure the two cases really differ.
    const std::string shifted = applyThem ? "020102" : keyA;
    ASSERT_NE(keyA, "020102");

    CQuorvane_DlgProfile* dialog = Open();
    const int to = (from + 1) % 3;
    ClickCheckBox(List(dialog), to);
    // This queued answer is used by the PROFILE_SELECT_PROMPT question that OK raises while the
    // main window has an apply pending.
    answers_ = {applyThem ? QMessageBox::Yes : QMessageBox::No};
    Button(dialog, "CONTROL_OK")->click();
    ASSERT_TRUE(Settled(dialog));
    ExpectToldOnly("PROFILE_SELECT_PROMPT");
    told_.clear();

    const std::string dump = sim_->Control("dump");
    // The map of the profile that was shown while editing is checked, not the map of the profile
    // switched to.
    EXPECT_EQ(windowtest::Strings(dump, "keymaps")[from].substr(kMapIndexA * 6, 6), shifted);
    EXPECT_EQ(ActiveOnKeyboard(), to);
    EXPECT_FALSE(window_->IsApplyPending());
    EXPECT_FALSE(window_->Control(app::kApplyButton)->isEnabled());
  }
}

TEST_F(ProfileDialogTest, AddWritesAnEmptyProfileFileOrSaysWhyNot) {
  CQuorvane_DlgProfile* dialog = Open();
  skin::CReportCtrl* list = List(dialog);
  const std::string folder = ProfileFolder();
  const std::string path = folder + "/Work.fwc";
  chosen_ = QString::fromStdString(path);
  Button(dialog, "FUNC_ADD")->click();

  ASSERT_EQ(requests_.size(), 1u);
  const skin::FileRequest& request = requests_[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.folder.toStdString(), folder);
  // The chooser suggests the PROFILE_NEW text inside the profile folder.
  EXPECT_EQ(request.initialName.toStdString(), folder + "/" + settings::Text("PROFILE_NEW"));
  EXPECT_EQ(request.defaultSuffix, QStringLiteral("fwc"));
  EXPECT_EQ(request.filter, QStringLiteral("(*.fwc);;(*.*)"));

  const std::string written = FileBytes(path);
  // The new file is exactly the 32832 bytes of an empty image for profile 0.
  ASSERT_EQ(written.size(), 32832u);
  const auto empty = profiles::NewEmptyImage(0);
  EXPECT_EQ(written, std::string(platform::AsText(empty->bytes())));
  ASSERT_EQ(list->RowCount(), 4);
  // The row's name is the file name without its folder and without ".fwc".
  EXPECT_EQ(list->ItemText(3, 1), QStringLiteral("Work"));
  EXPECT_EQ(dialog->RowPath(3).toStdString(), path);
  EXPECT_TRUE(dialog->modified());
  EXPECT_TRUE(told_.empty());

  // A chooser cancelled, a folder that is not there and a name that is not
  // a profile file's: no file, no row.
  const struct {
    const char* button;
    std::string answer;
    const char* toldPart;
  } refused[] = {
      {"FUNC_ADD", "", nullptr},
      {"FUNC_ADD", folder + "/missing/New.fwc", "No such file or directory"},
      {"FUNC_ADD", folder + "/Notes.txt", ".fwc"},
      {"FUNC_LOAD", "", nullptr},
      {"FUNC_LOAD", folder + "/Notes.txt", ".fwc"},
  };
  for (const auto& each : refused) {
    SCOPED_TRACE(each.button + (" " + each.answer));
    told_.clear();
    chosen_ = QString::fromStdString(each.answer);
    Button(dialog, each.button)->click();
    EXPECT_EQ(list->RowCount(), 4);
    if (each.toldPart == nullptr) {
      EXPECT_TRUE(told_.empty());
      continue;
    }
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_TRUE(told_[0].contains(QString::fromStdString(each.answer)));
    EXPECT_TRUE(told_[0].contains(QString::fromLatin1(each.toldPart))) << told_[0].toStdString();
    // Reading the refused path fails, which shows that no file was created for it.
    EXPECT_EQ(FileBytes(each.answer), "(none)");
  }
}

TEST_F(ProfileDialogTest, DeleteTakesTheFirstSelectedRowOffAndKeepsItsFile) {
  CQuorvane_DlgProfile* dialog = Open();
  skin::CReportCtrl* list = List(dialog);
  // With no row selected, Delete has nothing to remove and leaves the dialog unmodified.
  list->clearSelection();
  Button(dialog, "FUNC_DELETE")->click();
  EXPECT_EQ(list->RowCount(), 3) << "nothing selected, nothing removed";
  EXPECT_FALSE(dialog->modified());

  const std::string path = ProfileFolder() + "/Kept.fwc";
  // The contents "kept" are not a profile image, yet Load still adds a row, as the count of 4
  // shows.
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, "kept"));
  chosen_ = QString::fromStdString(path);
  Button(dialog, "FUNC_LOAD")->click();
  EXPECT_FALSE(requests_.back().save);
  EXPECT_EQ(requests_.back().folder.toStdString(), ProfileFolder());
  ASSERT_EQ(list->RowCount(), 4);
  ClickRow(list, 3);
  Button(dialog, "FUNC_DELETE")->click();
  EXPECT_EQ(list->RowCount(), 3);
  // The removed row was the last one, so the selection falls to the row that is now last, row 2.
  EXPECT_TRUE(list->RowHasStates(2, skin::CReportCtrl::kStateSelected)) << "the next row";
  EXPECT_TRUE(dialog->modified());
  EXPECT_EQ(FileBytes(path), "kept");

  ClickRow(list, 0);
  Button(dialog, "FUNC_DELETE")->click();
  ASSERT_EQ(list->RowCount(), 2);
  EXPECT_TRUE(list->RowHasStates(0, skin::CReportCtrl::kStateSelected));
  // Deleting a working-file row only takes it off the list; the file on disk stays.
  EXPECT_NE(FileBytes(window_->transfer().WorkingFilePath(0)), "(none)")
      << "the working file stays";
}

TEST_F(ProfileDialogTest, CancelLeavesTheSettingsAndTheKeyboardAlone) {
  const std::string settingsBefore = RegistryText();
  const std::string dumpBefore = sim_->Control("dump");
  const int active = ActiveOnKeyboard();
  CQuorvane_DlgProfile* dialog = Open();
  skin::CReportCtrl* list = List(dialog);
  ClickCheckBox(list, (active + 1) % 3);
  chosen_ = QString::fromStdString(ProfileFolder() + "/Cancelled.fwc");
  Button(dialog, "FUNC_LOAD")->click();
  ClickRow(list, 0);
  Button(dialog, "FUNC_DELETE")->click();
  Button(dialog, "CONTROL_CANCEL")->click();
  EXPECT_FALSE(dialog->isVisible());
  // The wait for the worker comes before the dump comparison so that any late device work would
  // show up in it.
  EXPECT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  EXPECT_EQ(RegistryText(), settingsBefore);
  EXPECT_EQ(sim_->Control("dump"), dumpBefore);

  // The next opening: the three profiles again.
  dialog = Open();
  EXPECT_EQ(List(dialog)->RowCount(), 3);
  EXPECT_EQ(CheckedRows(List(dialog)), std::vector<int>{active});
  EXPECT_FALSE(dialog->modified());
}

// Row 3 lies beyond the three keyboard profiles. Apply still saves it, writing PROFILE00 as "4"
// and PROFILE04 as the path, but it does not change the keyboard.
TEST_F(ProfileDialogTest, ALoadedRowIsKeptInTheSettingsButNeverSentToTheKeyboard) {
  const int active = ActiveOnKeyboard();
  const std::string path = ProfileFolder() + "/Elsewhere.fwc";
  CQuorvane_DlgProfile* dialog = Open();
  skin::CReportCtrl* list = List(dialog);
  chosen_ = QString::fromStdString(path);
  Button(dialog, "FUNC_LOAD")->click();
  ASSERT_EQ(list->RowCount(), 4);
  ClickCheckBox(list, 3);
  EXPECT_EQ(CheckedRows(list), std::vector<int>{3});
  Button(dialog, "CONTROL2_APPLY")->click();
  ASSERT_TRUE(Settled(dialog));

  ExpectToldOnly("PROFILE_SLOT_INVALID");
  EXPECT_EQ(ActiveOnKeyboard(), active);
  EXPECT_EQ(Setting("PROFILE00"), "4");
  EXPECT_EQ(Setting("PROFILE04"), path);
  EXPECT_TRUE(dialog->isVisible()) << "Apply leaves it open";
  EXPECT_FALSE(dialog->modified());
}

TEST_F(ProfileDialogTest, AFailedApplyKeepsTheChangeToApplyAgain) {
  const int active = ActiveOnKeyboard();
  const int to = (active + 1) % 3;
  CQuorvane_DlgProfile* dialog = Open();
  ClickCheckBox(List(dialog), to);

  // Settings that cannot be written (a folder where the file belongs):
  // nothing is applied.
  const std::string registry = settings::UserRegistry().path();
  const std::string kept = RegistryText();
  // Putting a directory where the settings file belongs makes the save fail.
  std::remove(registry.c_str());
  ASSERT_TRUE(platform::EnsureFolder(registry));
  Button(dialog, "CONTROL_OK")->click();
  ASSERT_TRUE(Settled(dialog));
  // The settings file is put back before told_ is checked, so a failing expectation below still
  // leaves later tests with their settings.
  ASSERT_EQ(rmdir(registry.c_str()), 0);
  if (!kept.empty()) {
    ASSERT_TRUE(platform::ReplaceFileAtomically(registry, kept));
  }
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_TRUE(told_[0].contains(QStringLiteral("could not be saved")));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->modified());
  EXPECT_EQ(ActiveOnKeyboard(), active);

  // A keyboard that refuses the switch: its first request, each of the
  // three times it is sent.
  told_.clear();
  ASSERT_EQ(sim_->Control("status ff 3"), "");
  Button(dialog, "CONTROL_OK")->click();
  ASSERT_TRUE(Settled(dialog));
  ExpectToldOnly("KEYBOARD_WRITE_FAILED");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->modified());
  EXPECT_EQ(ActiveOnKeyboard(), active);

  // Again, with a keyboard that takes it.
  told_.clear();
  // The three refused sends used up the simulator's refusals, so this attempt switches the
  // keyboard and closes the dialog.
  Button(dialog, "CONTROL_OK")->click();
  ASSERT_TRUE(Settled(dialog));
  EXPECT_TRUE(told_.empty());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(ActiveOnKeyboard(), to);
}

// Last: the keyboard leaves and comes back here.
TEST_F(ProfileDialogTest, TheKeyboardLeavingClosesTheDialogWithoutApplying) {
  const std::string settingsBefore = RegistryText();
  const int active = ActiveOnKeyboard();
  CQuorvane_DlgProfile* dialog = Open();
  ClickCheckBox(List(dialog), (active + 1) % 3);
  // Unplugging closes the dialog and drops the checked change without writing it anywhere.
  ASSERT_EQ(sim_->Control("unplug"), "");
  EXPECT_TRUE(
      ProcessUntil([&] { return !dialog->isVisible() && !window_->transfer().KeyboardPresent(); }));
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_FALSE(window_->ProfileManagerHasUnappliedChanges());
  // While no keyboard is present, the manager command does not reopen the dialog.
  window_->OnCommand(app::kProfileManagerButton);
  EXPECT_FALSE(dialog->isVisible()) << "no keyboard, no profile manager";

  // Plugging back in and waiting until the window is idle leaves the keyboard back on its original
  // profile, with the settings unchanged.
  ASSERT_EQ(sim_->Control("plug"), "");
  EXPECT_TRUE(
      ProcessUntil([] { return window_->transfer().KeyboardPresent() && !window_->busy(); }));
  EXPECT_EQ(ActiveOnKeyboard(), active);
  EXPECT_EQ(RegistryText(), settingsBefore);
  EXPECT_TRUE(told_.empty());
}

}  // namespace

#include "profile_dialog_test.moc"
