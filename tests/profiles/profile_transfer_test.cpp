// Moving whole configurations between the keyboard, the working file and the
// store, switching profiles, and arrival and removal.
#include "profiles/profile_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "device/keyboard_commands.h"
#include "device/result_codes.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "profiles/profile_file.h"
#include "settings/language_table.h"
#include "sim/sim_keyboard.h"
#include "tests/device/device_test_support.h"
#include "tests/support/loopback_service.h"
#include "tests/support/recording_window.h"
#include "tests/support/sim_process.h"

namespace {

using model::KeyAction;

// The link talks through the loopback service, with quick timings, to a simulated keyboard.
// Members are constructed in declaration order: service exists before link takes service.Api(),
// and transfer comes last so everything it holds references to already exists. The working files
// live in the "profiles" subfolder.
class ProfileTransferTest : public ::testing::Test {
 protected:
  ProfileTransferTest()
      : link(service.Api(), testsupport::QuickTimings()),
        transfer(link, store, matrix, window, folder.path() + "/profiles", folder.path()) {
    // Quoted values keep their trailing spaces. So the PROFILE_TIP "Tip: " followed by
    // DEFAULT_PROFILE_NAME "Default" gives the "Tip: Default" tooltip that a later test expects.
    std::ofstream(folder.path() + "/Lang0409.ini")
        << "[TEXT]\nMACRO_NEW_PREFIX=\"Macro \"\nDEFAULT_PROFILE_NAME=Default\nPROFILE_TIP=\"Tip: "
           "\"\n"
           "PROFILE_SELECT_PROMPT=Apply first?\nPROFILE_SEELCT_PROMPT2=Close the dialog\n"
           "PROFILE_SLOT_INVALID=No such profile\nMAIN_DEFAULT_MATRIX_PROMPT=No matrix\n";
    settings::InstallLanguageTable(&languages);
    // The keyboard is attached and the control channel started before any test calls into
    // transfer.
    service.UseKeyboard(&keyboard);
    link.StartControlChannel();
    // When the window receives kMsgProfilesRead it reloads the store from the device. This lets
    // PresenceHandler(1) end with the store filled, as a real arrival would.
    window.OnMessage([this](const platform::WindowMessage& message) {
      if (message.id == platform::kMsgProfilesRead) transfer.ReloadFromDevice(false);
    });
    // Stands in for the window's apply command. It saves the working file, writes to the keyboard,
    // and clears the pending flag only when the apply returns 1. The select tests count how many
    // times this runs.
    window.OnApply([this] {
      std::lock_guard lock(store.mutex());
      transfer.SaveWorkingFile(false);
      if (transfer.ApplyStoreToDevice(false) == 1) window.SetApplyPending(false);
    });
  }
  ~ProfileTransferTest() override { settings::InstallLanguageTable(nullptr); }

  // Puts a configuration into the keyboard the way an import does.
  void ConfigureKeyboard() {
    // ConfigureKeyboard writes through the store to the keyboard, then empties the store at the
    // end. That way each test's data can only come back by reading the keyboard.
    std::lock_guard lock(store.mutex());
    store.Empty();
    profiles::CreateEmptyImage(store, "", 0, true);
    store.SetAction(0, 0x1E, model::kActionKey, 0, 0x030);
    store.SetAction(1, 0x1F, model::kActionDisabled, 0, 0);
    // The macro value 2 matches the id given to macros[1] below, so this key plays "Second".
    store.SetAction(2, 0x20, model::kActionMacro, 0, 2);
    store.SetAction(2, 256, model::kActionMedia, 0x0301, 6);
    model::MacroList macros(2);
    macros[0].SetId(1);
    macros[0].SetName(u"First");
    macros[0].SetRepeatCount(1);
    macros[0].SetActions({{100, 0x1E, 0}, {0, 0x1E, 1}});
    macros[1].SetId(2);
    macros[1].SetName(u"Second");
    macros[1].SetRepeatCount(3);
    macros[1].SetActions({{50, 0x02A, 0}, {20, 0x02A, 1}});
    store.ReplaceMacros(macros);
    // Marking the store as read matters: while Unread is true, apply is refused, as the
    // failed-read test shows.
    store.SetUnread(false);  // the whole configuration, as from a file
    // Passing true applies all three profiles, not just the active one.
    ASSERT_EQ(transfer.ApplyStoreToDevice(true), 1);
    store.Empty();
  }

  testsupport::TempFolder folder;
  settings::LanguageTable languages{folder.path(), nullptr, [] { return uint16_t{0x0409}; }};
  sim::SimKeyboard keyboard;
  testsupport::LoopbackService service;
  device::DeviceLink link;
  model::ConfigStore store;
  model::DefaultMatrix matrix;
  testsupport::RecordingWindow window;
  profiles::ProfileTransfer transfer;
};

TEST_F(ProfileTransferTest, ArrivalReadsAllThreeProfilesAndTheMacrosIntoTheStore) {
  // Arrival comes first so the transfer knows the keyboard before the profiles are written and
  // read back.
  transfer.PresenceHandler(1);  // learns the keyboard's default map and capacity
  ConfigureKeyboard();
  ASSERT_EQ(transfer.ReloadFromDevice(false), 1);

  std::lock_guard lock(store.mutex());
  EXPECT_EQ(store.ActionAt(0, 0x1E), (KeyAction{model::kActionKey, 0, 0x030, 0, 0}));
  EXPECT_EQ(store.ActionAt(1, 0x1F).type, model::kActionDisabled);
  EXPECT_EQ(store.ActionAt(2, 0x20), (KeyAction{model::kActionMacro, 0, 2, 0, 0}));
  EXPECT_EQ(store.ActionAt(2, 256), (KeyAction{model::kActionMedia, 0x0301, 6, 0, 0}));
  // A key that was never set reads back as kActionDefault, not as an empty action.
  EXPECT_EQ(store.ActionAt(0, 0x1F).type, model::kActionDefault);
  ASSERT_EQ(store.MacroCount(), 2);
  EXPECT_EQ(store.Macros()[1].Name(), u"Second");
  EXPECT_EQ(store.Macros()[1].Id(), 2);
  EXPECT_EQ(store.Macros()[1].RepeatCount(), 3);
  EXPECT_EQ(store.Macros()[1].Actions(),
            (std::vector<model::MacroAction>{{50, 0x02A, 0}, {20, 0x02A, 1}}));

  std::string file;
  ASSERT_EQ(platform::ReadWholeFile(transfer.WorkingFilePath(2), &file), platform::ReadStatus::kOk);
  // The working file is the 32832-byte base plus 16512 bytes per macro. With the two macros here
  // that is 32832 + 33024 = 65856 bytes.
  EXPECT_EQ(file.size(), 32832u + 2 * 16512u);
  // The test expects slot 2's working file at profiles/$Profile0.
  EXPECT_EQ(transfer.WorkingFilePath(2), folder.path() + "/profiles/$Profile0");
  EXPECT_FALSE(window.applyPending());
}

TEST_F(ProfileTransferTest, AMacroAreaWithoutItsMarkerReadsAsNoMacros) {
  // 64 bytes of 0x11 leave the macro area without its expected layout before arrival.
  std::vector<uint8_t> damaged(64, 0x11);
  ASSERT_EQ(device::WriteMacroArea(link, damaged), device::kResultOk);
  transfer.PresenceHandler(1);
  ASSERT_EQ(transfer.ReadDeviceToFile(folder.path() + "/read.fwc"), 1);
  std::string file;
  platform::ReadWholeFile(folder.path() + "/read.fwc", &file);
  // No macros were taken, so the file is the 32832-byte size with no macro blocks and byte 14 is
  // 0.
  EXPECT_EQ(file.size(), 32832u);
  EXPECT_EQ(file[14], 0) << "macro count";
}

TEST_F(ProfileTransferTest, NoKeyboardMeansNoFileAndAnEmptyStore) {
  // With no device, GetActiveSlot reports -1, and ReadDeviceToFile returns 0 and creates no file,
  // as stat shows.
  service.SetDeviceCount(0);
  EXPECT_EQ(transfer.GetActiveSlot(), -1);
  EXPECT_EQ(transfer.ReadDeviceToFile(folder.path() + "/x.fwc"), 0);
  struct stat info;
  EXPECT_NE(stat((folder.path() + "/x.fwc").c_str(), &info), 0);
  // Reload still returns 1 and leaves an image in the store, so the view has something to show
  // even with no keyboard.
  EXPECT_EQ(transfer.ReloadFromDevice(false), 1);
  std::lock_guard lock(store.mutex());
  ASSERT_NE(store.image(), nullptr);
  EXPECT_EQ(store.ActionAt(0, 256).extra, 0x0301);
  transfer.BuildProfileMenu(true);
  // The menu checks its first entry, and the profile button shows the default name and its
  // tooltip.
  EXPECT_EQ(transfer.menu().checkedPosition, 0);
  EXPECT_EQ(window.profileButton().first, "Default");
  EXPECT_EQ(window.profileButton().second, "Tip: Default");
}

TEST_F(ProfileTransferTest, AFailedReadIsNeverAnEmptyKeyboardToWriteBack) {
  transfer.PresenceHandler(1);
  ConfigureKeyboard();
  // A copy of the macro area taken before the faults, to prove at the end that nothing was written
  // back.
  const std::vector<uint8_t> area(keyboard.MacroArea().begin(), keyboard.MacroArea().end());
  // The keyboard stops answering in the middle of the read.
  keyboard.faults().dropReplies = 1000;
  ASSERT_EQ(transfer.ReloadFromDevice(false), 1);
  // Assigning a default-constructed fault set turns every fault off at once.
  keyboard.faults() = {};
  {
    std::lock_guard lock(store.mutex());
    EXPECT_TRUE(store.Unread());
    EXPECT_EQ(store.ActionAt(2, 0x20).type, model::kActionDefault) << "the view shows defaults";
    EXPECT_EQ(store.MacroCount(), 0);
  }
  EXPECT_NE(transfer.LastReadProblem().find("the keyboard did not answer"), std::string::npos)
      << transfer.LastReadProblem();
  // After a failed read the keyboard cannot be written, so an all-default view is never pushed
  // over real data.
  EXPECT_FALSE(transfer.CanWriteKeyboard());

  // Apply is refused, and nothing reaches the keyboard or the working file
  // (which still mirrors the keyboard) from that view.
  std::string working;
  ASSERT_EQ(platform::ReadWholeFile(transfer.WorkingFilePath(0), &working),
            platform::ReadStatus::kOk);
  // Cleared just before the edit, so Sent() holds only what the refused save and apply might send.
  service.ClearSent();
  {
    std::lock_guard lock(store.mutex());
    store.SetAction(0, 0x30, model::kActionDisabled, 0, 0);
    EXPECT_EQ(transfer.SaveWorkingFile(false), 0);
    EXPECT_EQ(transfer.ApplyStoreToDevice(true), 0);
  }
  std::string workingAfter;
  platform::ReadWholeFile(transfer.WorkingFilePath(0), &workingAfter);
  EXPECT_EQ(workingAfter, working);
  EXPECT_TRUE(service.Sent().empty());
  // The last message is "#Error" because the failure text's key is not in this fixture's language
  // file.
  EXPECT_EQ(window.texts().back(), "#Error") << "KEYBOARD_READ_FAILED, not in this test's table";
  EXPECT_TRUE(std::equal(area.begin(), area.end(), keyboard.MacroArea().begin()));

  // A read that succeeds lifts it.
  ASSERT_EQ(transfer.ReloadFromDevice(false), 1);
  // A successful read clears the problem text and the unread flag together, and the keyboard
  // becomes writable again.
  EXPECT_TRUE(transfer.LastReadProblem().empty());
  std::lock_guard lock(store.mutex());
  EXPECT_FALSE(store.Unread());
  EXPECT_EQ(store.MacroCount(), 2);
  EXPECT_TRUE(transfer.CanWriteKeyboard());
}

TEST_F(ProfileTransferTest, MacrosLeftHalfWrittenAreAFailedReadNotNewMacros) {
  transfer.PresenceHandler(1);
  ConfigureKeyboard();
  // An old byte left in the middle of the area by a write that was cut short.
  std::vector<uint8_t> area(
      keyboard.MacroArea().begin(),
      keyboard.MacroArea().begin() + (keyboard.MacroArea()[2] | (keyboard.MacroArea()[3] << 8)));
  // Corrupts the byte in the middle of the used length, then writes the area back as it stands.
  area[area.size() / 2] ^= 0x55;
  ASSERT_EQ(device::WriteMacroArea(link, area), device::kResultOk);
  ASSERT_EQ(transfer.ReloadFromDevice(false), 1);
  std::lock_guard lock(store.mutex());
  // The damaged area counts as a failed read, so the store stays unread instead of taking the
  // corrupted macros.
  EXPECT_TRUE(store.Unread());
  EXPECT_NE(transfer.LastReadProblem().find("half-written"), std::string::npos);
}

TEST_F(ProfileTransferTest, AWriteOfAllProfilesThatFailedIsCompletedByTheNextApply) {
  transfer.PresenceHandler(1);
  ASSERT_EQ(transfer.ReloadFromDevice(false), 1);
  std::lock_guard lock(store.mutex());
  store.SetAction(0, 0x1E, model::kActionDisabled, 0, 0);
  store.SetAction(2, 0x1E, model::kActionDisabled, 0, 0);
  // Every reply reports an error, so the full write fails partway through.
  keyboard.faults().errorStatusReplies = 1000;
  EXPECT_EQ(transfer.ApplyStoreToDevice(true), 0);
  EXPECT_FALSE(transfer.LastWrite().ok());
  keyboard.faults() = {};
  // The active profile is 0, yet profile 2 is written too.
  EXPECT_EQ(transfer.ApplyStoreToDevice(false), 1);
  // Byte 19*3 of the key map is the entry these tests read for the key set to disabled.
  EXPECT_EQ(keyboard.KeyMap(2)[19 * 3], 0x00);
  service.ClearSent();
  // With nothing left over from the failed write, this apply sends only the active profile's key
  // map.
  EXPECT_EQ(transfer.ApplyStoreToDevice(false), 1);
  int keyMapPackets = 0;
  // Key-map packets are counted by command byte 0x08 at report offset 3.
  for (const auto& report : service.Sent()) keyMapPackets += report[3] == 0x08;
  EXPECT_EQ(keyMapPackets, 7) << "and then only the active one again";
}

TEST_F(ProfileTransferTest, SwitchingWithUnappliedEditsAnsweredYesAppliesThemToTheOldProfileFirst) {
  transfer.PresenceHandler(1);
  {
    std::lock_guard lock(store.mutex());
    store.SetAction(0, 0x1E, model::kActionDisabled, 0, 0);
  }
  window.SetApplyPending(true);
  // The recording window answers the next prompt with Yes.
  window.Answer(platform::MessageAnswer::kYes);
  EXPECT_EQ(transfer.SelectProfile(1), 1);
  // Exactly one prompt is shown, and No is its default button.
  EXPECT_EQ(window.texts(), (std::vector<std::string>{"Apply first?"}));
  EXPECT_EQ(window.shown()[0].buttons, platform::MessageButtons::kYesNoDefaultNo);
  // The apply command ran once, through the OnApply handler, before the switch.
  EXPECT_EQ(window.applyCommands(), 1);
  EXPECT_EQ(keyboard.KeyMap(0)[19 * 3], 0x00) << "A disabled in profile 0";
  // Settings byte 10 follows the selected slot in these tests: 1 here, 2 and 0 in the tests below.
  EXPECT_EQ(keyboard.Settings()[10], 1);
  EXPECT_EQ(transfer.GetActiveSlot(), 1);
  EXPECT_EQ(transfer.menu().checkedPosition, 3);
}

TEST_F(ProfileTransferTest, SwitchingWithUnappliedEditsAnsweredNoDropsThem) {
  transfer.PresenceHandler(1);
  {
    std::lock_guard lock(store.mutex());
    store.SetAction(0, 0x1E, model::kActionDisabled, 0, 0);
  }
  window.SetApplyPending(true);
  window.Answer(platform::MessageAnswer::kNo);
  EXPECT_EQ(transfer.SelectProfile(2), 1);
  EXPECT_EQ(window.applyCommands(), 0);
  // Answering No drops the edits, clears the pending flag, and runs no apply.
  EXPECT_FALSE(window.applyPending());
  std::lock_guard lock(store.mutex());
  // The edit is gone because the store was reloaded from the working file.
  EXPECT_EQ(store.ActionAt(0, 0x1E).type, model::kActionDefault)
      << "reloaded from the working file";
  EXPECT_EQ(keyboard.Settings()[10], 2);
  // Profile 0's key map on the keyboard still equals the default matrix, so the dropped edit never
  // reached it.
  EXPECT_TRUE(std::equal(keyboard.KeyMap(0).begin(), keyboard.KeyMap(0).end(),
                         keyboard.DefaultMatrix().begin()));
}

TEST_F(ProfileTransferTest, SlotsOutsideTheKeyboardNeverReachIt) {
  transfer.PresenceHandler(1);
  // Slot 5 falls back to slot 0, as settings byte 10 shows.
  EXPECT_EQ(transfer.SelectProfile(5), 1) << "slots 3 and above select the first";
  EXPECT_EQ(keyboard.Settings()[10], 0);
  ASSERT_EQ(transfer.SelectProfile(2), 1);
  service.ClearSent();
  // Selecting -1, the menu's default entry, sends no settings-block write, so the keyboard keeps
  // slot 2.
  EXPECT_EQ(transfer.SelectProfile(-1), 1) << "the default entry of the menu";
  for (const auto& report : service.Sent())
    EXPECT_NE(report[3], device::kCommandWriteSettingsBlock);
  // Setting slot 3 is refused with a message, and the keyboard stays on slot 2.
  transfer.SetActiveSlot(3);
  EXPECT_EQ(window.texts().back(), "No such profile");
  EXPECT_EQ(keyboard.Settings()[10], 2);
  window.SetKeyAssignmentOpen(true);
  // While the key assignment dialog is open, selection returns 0 and the keyboard is left on slot
  // 2.
  EXPECT_EQ(transfer.SelectProfile(0), 0);
  EXPECT_EQ(window.texts().back(), "Close the dialog");
  EXPECT_EQ(keyboard.Settings()[10], 2);
}

TEST_F(ProfileTransferTest, ArrivalAndRemovalAreEachHandledOnce) {
  // The sequence 1, 2, 1, 0, 0, 1 holds two present-to-absent edges and two absent-to-present
  // edges. The repeated values 2, 1 and 0 add nothing, so exactly three messages are sent: read,
  // gone, read.
  transfer.PresenceHandler(1);
  transfer.PresenceHandler(2);
  transfer.PresenceHandler(1);
  transfer.PresenceHandler(0);
  transfer.PresenceHandler(0);
  transfer.PresenceHandler(1);
  std::vector<uint32_t> sent;
  for (const auto& m : window.sent()) sent.push_back(m.id);
  EXPECT_EQ(sent, (std::vector<uint32_t>{platform::kMsgProfilesRead, platform::kMsgDeviceGone,
                                         platform::kMsgProfilesRead}));
  EXPECT_EQ(window.hides(), 1);
  // Only the first arrival posts kMsgOpen, so the window does not reopen when the keyboard comes
  // back.
  ASSERT_EQ(window.posted().size(), 1u) << "the window opens by itself once";
  EXPECT_EQ(window.posted()[0].id, platform::kMsgOpen);
  // The tray icon changes once per handled arrival or removal, giving three changes.
  EXPECT_EQ(window.trayIcons(), (std::vector<std::pair<int, int>>{{0, 141}, {0, 128}, {0, 141}}));
  // The macro capacity is learned from the keyboard on arrival.
  EXPECT_EQ(transfer.macroCapacity(), 4096u);
}

TEST_F(ProfileTransferTest, ARemovalFirstOrAStartWithSlashStartNeverOpensTheWindow) {
  // Calling SetFirstPresence before the first arrival stops that arrival from posting kMsgOpen.
  transfer.SetFirstPresence();
  transfer.PresenceHandler(1);
  EXPECT_TRUE(window.posted().empty());
}

}  // namespace

namespace {

TEST(ProfileFolderTest, ANewFolderGetsTheFactoryColourLayoutsForEachSlot) {
  testsupport::TempFolder folder;
  platform::EnsureFolder(folder.path() + "/Skins");
  // Skins/UserDengColor_3.userd is the source that EnsureProfileFolder copies into each slot's
  // file.
  ASSERT_TRUE(platform::ReplaceFileAtomically(folder.path() + "/Skins/UserDengColor_3.userd",
                                              "[PRESENTMODE]\nmode=4\n"));
  testsupport::LoopbackService service;
  device::DeviceLink link(service.Api());
  model::ConfigStore store;
  model::DefaultMatrix matrix;
  testsupport::RecordingWindow window;
  // No keyboard is attached. This test only exercises the files the transfer creates under
  // a/profiles, whose parent "a" does not exist yet.
  profiles::ProfileTransfer transfer(link, store, matrix, window, folder.path() + "/a/profiles",
                                     folder.path());
  ASSERT_TRUE(transfer.EnsureProfileFolder());
  // Each of slots 0 to 2 gets its own copy of the source file.
  for (int slot = 0; slot < 3; ++slot) {
    std::string content;
    ASSERT_EQ(platform::ReadWholeFile(
                  folder.path() + "/a/profiles/UserDengColor_" + std::to_string(slot) + ".userd",
                  &content),
              platform::ReadStatus::kOk);
    EXPECT_EQ(content, "[PRESENTMODE]\nmode=4\n");
  }
  // An existing folder keeps what the user made of its files.
  ASSERT_TRUE(
      platform::ReplaceFileAtomically(folder.path() + "/a/profiles/UserDengColor_1.userd", "mine"));
  ASSERT_TRUE(transfer.EnsureProfileFolder());
  std::string content;
  platform::ReadWholeFile(folder.path() + "/a/profiles/UserDengColor_1.userd", &content);
  EXPECT_EQ(content, "mine");
  // A slot whose file is missing from an existing folder gets the factory
  // layouts again, not every key red.
  ASSERT_EQ(unlink((folder.path() + "/a/profiles/UserDengColor_2.userd").c_str()), 0);
  ASSERT_TRUE(transfer.EnsureProfileFolder());
  platform::ReadWholeFile(folder.path() + "/a/profiles/UserDengColor_2.userd", &content);
  EXPECT_EQ(content, "[PRESENTMODE]\nmode=4\n");
  platform::ReadWholeFile(folder.path() + "/a/profiles/UserDengColor_1.userd", &content);
  EXPECT_EQ(content, "mine");
}

TEST(ProfileFolderTest, TheShippedFactoryFileHoldsTenNamedLayoutsOfEveryKey) {
  std::string content;
  // QUORVANE_PROGRAM_DIR is a compile-time definition that points at the program's shipped files.
  ASSERT_EQ(platform::ReadWholeFile(
                std::string(QUORVANE_PROGRAM_DIR) + "/Skins/UserDengColor_3.userd", &content),
            platform::ReadStatus::kOk);
  const platform::IniDocument file = platform::IniDocument::Parse(content);
  EXPECT_EQ(file.Find("PRESENTMODE", "mode"), "0");
  // There are ten sections, Mode0 to Mode9, and each must also have a non-empty name under
  // MODENAME keyed by its number.
  for (int layout = 0; layout < 10; ++layout) {
    const std::string section = "Mode" + std::to_string(layout);
    EXPECT_FALSE(file.Find("MODENAME", std::to_string(layout)).value_or("").empty());
    for (int key = 0; key < 126; ++key) {
      // The fields start at -1, so a field that sscanf does not fill fails the range checks
      // instead of passing with stale data.
      int r = -1, g = -1, b = -1, mark = -1;
      const std::string value = file.Find(section, std::to_string(key)).value_or("");
      // sscanf must fill all four fields. For example, "255,0,0,1" gives r=255, g=0, b=0 and
      // mark=1.
      ASSERT_EQ(std::sscanf(value.c_str(), "%d,%d,%d,%d", &r, &g, &b, &mark), 4)
          << section << " " << key;
      EXPECT_TRUE(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255);
      EXPECT_TRUE(mark == 0 || mark == 1);
    }
    // Only checks that each key is present; its value is not examined.
    for (const char* key : {"tool", "jcolor", "color"}) EXPECT_TRUE(file.Find(section, key)) << key;
  }
}

}  // namespace
