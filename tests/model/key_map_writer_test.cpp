// Applying the snapshot to the keyboard: one bracket with the macro area and
// the key maps, and the two refusals when macros don't fit.
#include "model/key_map_writer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "device/result_codes.h"
#include "model/key_map.h"
#include "model/key_table.h"
#include "settings/language_table.h"
#include "sim/sim_keyboard.h"
#include "tests/device/device_test_support.h"
#include "tests/support/loopback_service.h"
#include "tests/support/recording_window.h"
#include "tests/support/sim_process.h"

namespace {

// Couples a simulated keyboard to a DeviceLink through a loopback service. Each report the writer
// sends is recorded by the service and also applied by the keyboard, so a test can check both the
// command stream and the keyboard's resulting key maps and macro area. The recording window
// collects every message shown to the user.
class KeyMapWriterTest : public ::testing::Test {
 protected:
  KeyMapWriterTest() : link(service.Api(), testsupport::QuickTimings()) {
    // The language file maps each message key to the short text that the tests compare window
    // output against.
    std::ofstream(folder.path() + "/Lang0409.ini")
        << "[TEXT]\nEXTRA_MACRO_TOO_LONG=Too long\nEXTRA_PROFILE_SPACE_TIGHT=No names\n"
           "KEYBOARD_WRITE_FAILED=Not written\nKEYBOARD_WRITE_PARTIAL=Partly written\n";
    // The table is installed globally, so the destructor uninstalls it before `languages` is
    // destroyed.
    settings::InstallLanguageTable(&languages);
    service.UseKeyboard(&keyboard);
    link.StartControlChannel();
    // The matrix starts as the simulator's own default. A profile the writer leaves alone
    // therefore still compares equal to `keyboard.DefaultMatrix()`.
    matrix.Set([&] {
      model::KeyMapBlock block;
      std::copy_n(keyboard.DefaultMatrix().begin(), block.size(), block.begin());
      return block;
    }());
    auto image = std::make_unique<model::ProfileImage>();
    image->ClearAreas();
    store.SetImage(std::move(image));
  }
  ~KeyMapWriterTest() override { settings::InstallLanguageTable(nullptr); }

  void AddMacro(const std::u16string& name, uint16_t id) {
    model::MacroRecord macro;
    macro.SetName(name);
    macro.SetId(id);
    macro.SetRepeatCount(1);
    // These are the same two actions as `AbMacro` in the macro area tests: a 34-byte area with the
    // name, 30 bytes without it.
    macro.SetActions({{120, 0x01E, 0}, {0, 0x01E, 1}});
    // The store hands the list out by value, so the macro is appended to a copy and the whole list
    // is replaced.
    model::MacroList list = store.Macros();
    list.push_back(macro);
    store.ReplaceMacros(list);
  }

  // What the apply fills before it writes.
  int Apply(bool allSlots, uint32_t capacity = 4096, int activeSlot = 1) {
    // The writer works from the store's snapshot, not the live image, so the image and macro list
    // are copied into it first. The result is 1 when the write went through and 0 when it was
    // refused or failed.
    auto& snapshot = store.snapshot();
    snapshot.image = std::make_unique<model::ProfileImage>(*store.image());
    snapshot.macros = store.Macros();
    const model::KeyMapWriter writer{link,   store,    matrix,
                                     window, capacity, [activeSlot] { return activeSlot; }};
    return model::WriteKeyMapsAndMacros(writer, allSlots);
  }

  // Consecutive reports with the same command byte (index 3) collapse into one entry. For example,
  // 0x01, 0x0A, 0x08, 0x08, 0x08, 0x02 becomes {0x01, 0x0A, 0x08, 0x02}, so a run of key-map
  // packets or retried commands counts once.
  std::vector<int> Commands() const {
    std::vector<int> commands;
    for (const auto& report : service.Sent())
      if (commands.empty() || commands.back() != report[3]) commands.push_back(report[3]);
    return commands;
  }

  // Members are built in declaration order. `folder` must exist before `languages` reads its path,
  // and `service` before `link` takes `service.Api()`.
  testsupport::TempFolder folder;
  settings::LanguageTable languages{folder.path(), nullptr, [] { return uint16_t{0x0409}; }};
  sim::SimKeyboard keyboard;
  testsupport::LoopbackService service;
  device::DeviceLink link;
  model::DefaultMatrix matrix;
  model::ConfigStore store;
  testsupport::RecordingWindow window;
};

TEST_F(KeyMapWriterTest, TheActiveProfileIsWrittenWithTheMacrosInOneBracket) {
  store.SetAction(1, 0x1E, model::kActionKey, 0, 0x030);  // A sends B
  store.SetAction(1, 0x1F, model::kActionMacro, 0, 7);
  AddMacro(u"AB", 7);
  EXPECT_EQ(Apply(false), 1);
  // 0x01 and 0x02 open and close the bracket. The 0x0A command and the run of 0x08 key-map packets
  // fall between them, all in one bracket.
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x0A, 0x08, 0x02}));
  // Key maps hold three bytes per position, so 19 * 3 + 2 is the third byte of position 19.
  EXPECT_EQ(keyboard.KeyMap(1)[19 * 3 + 2], 0x05) << "A's position sends B's usage";
  EXPECT_EQ(keyboard.KeyMap(1)[27 * 3 + 0], 0x05) << "S plays a macro";
  EXPECT_EQ(keyboard.KeyMap(1)[27 * 3 + 2], 0x00) << "the first macro slot";
  EXPECT_TRUE(std::equal(keyboard.KeyMap(0).begin(), keyboard.KeyMap(0).end(),
                         keyboard.DefaultMatrix().begin()))
      << "other profiles untouched";
  const auto area = keyboard.MacroArea();
  // The marker and size are read little-endian from bytes 0–3. 34 is 16 header bytes, plus a
  // 2-byte offset, a 4-byte record header, two 4-byte actions and the 4-byte name.
  EXPECT_EQ(area[0] | (area[1] << 8), 0x55AA);
  EXPECT_EQ(area[2] | (area[3] << 8), 34);
  EXPECT_EQ(area[6], 1) << "with names";
  EXPECT_TRUE(window.shown().empty());
}

// Three profiles of seven packets each give 21 key-map packets. The offsets in bytes 5–6 rise by
// 378 per profile, which is 54 bytes per packet, so profile starts fall at packets 0, 7 and 14.
TEST_F(KeyMapWriterTest, AllProfilesAreWrittenInAscendingOrder) {
  store.SetAction(2, 0x1E, model::kActionDisabled, 0, 0);
  EXPECT_EQ(Apply(true), 1);
  std::vector<int> offsets;
  for (const auto& report : service.Sent())
    if (report[3] == 0x08) offsets.push_back(report[5] | (report[6] << 8));
  ASSERT_EQ(offsets.size(), 21u);
  EXPECT_EQ(offsets.front(), 0);
  EXPECT_EQ(offsets[7], 378);
  EXPECT_EQ(offsets[14], 756);
  EXPECT_EQ(keyboard.KeyMap(2)[19 * 3], 0x00);
}

TEST_F(KeyMapWriterTest, AnAreaThatCannotFitEvenWithoutNamesIsRefusedAndNothingIsSent) {
  AddMacro(u"AB", 1);  // 16 + 2 + 12 bytes without the name
  // A capacity of 29 is one byte short of the 30-byte nameless area. The writer refuses before
  // sending anything and shows a topmost message.
  EXPECT_EQ(Apply(true, 29), 0);
  EXPECT_TRUE(service.Sent().empty());
  ASSERT_EQ(window.shown().size(), 1u);
  EXPECT_EQ(window.shown()[0].text, "Too long");
  EXPECT_TRUE(window.shown()[0].topmost);
}

TEST_F(KeyMapWriterTest, NamesThatDoNotFitAreLeftOutAndTheUserIsToldAfterwards) {
  AddMacro(u"AB", 1);
  // A capacity of 30 holds the nameless area but not the 34-byte one, so the macros go out without
  // names: the size field reads 30 and byte 6 is 0. The message comes after the write.
  EXPECT_EQ(Apply(false, 30), 1);
  const auto area = keyboard.MacroArea();
  EXPECT_EQ(area[2] | (area[3] << 8), 30);
  EXPECT_EQ(area[6], 0) << "no names";
  ASSERT_EQ(window.shown().size(), 1u);
  EXPECT_EQ(window.shown()[0].text, "No names");
  EXPECT_FALSE(service.Sent().empty());
}

TEST_F(KeyMapWriterTest, NoKnownActiveProfileWritesNothing) {
  // An active slot of -1, or one beyond the three profiles, stops the single-profile write before
  // any report is sent.
  for (int slot : {-1, 3, 7}) {
    EXPECT_EQ(Apply(false, 4096, slot), 0) << slot;
    EXPECT_TRUE(service.Sent().empty()) << slot;
  }
}

TEST_F(KeyMapWriterTest, AFailingKeyMapWriteIsAFailure) {
  // 1000 error replies outlast every retry. Because the very first command is refused, the user is
  // told nothing was written, not that it was partly written.
  keyboard.faults().errorStatusReplies = 1000;
  keyboard.faults().errorStatus = 0xFE;
  EXPECT_EQ(Apply(false), 0);
  EXPECT_EQ(window.texts(), (std::vector<std::string>{"Not written"}))
      << "refused from the first command on: nothing changed";
}

TEST_F(KeyMapWriterTest, ABracketThatFailedIsSentOnceMore) {
  // Three refusals use up the first ConfigBegin's tries.
  keyboard.faults().errorStatusReplies = 3;
  store.SetAction(1, 0x1E, model::kActionDisabled, 0, 0);
  EXPECT_EQ(Apply(false), 1);
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x02, 0x01, 0x0A, 0x08, 0x02}));
  EXPECT_EQ(keyboard.KeyMap(1)[19 * 3], 0x00);
  EXPECT_TRUE(window.shown().empty());
}

TEST_F(KeyMapWriterTest, EveryCommandCountsAndAPartialWriteIsSaidToBeOne) {
  // The macro area is taken; every key-map packet is refused.
  service.SetResponder([&](const testsupport::Bytes& request) {
    if (request[3] == 0x08) keyboard.faults().errorStatusReplies = 1;
    const sim::ConfigResponse response =
        keyboard.HandleConfigReport(request.data(), request.size());
    return std::vector<testsupport::Outgoing>{{response.reply}};
  });
  AddMacro(u"AB", 1);
  device::BracketResult outcome;
  auto& snapshot = store.snapshot();
  snapshot.image = std::make_unique<model::ProfileImage>(*store.image());
  snapshot.macros = store.Macros();
  const model::KeyMapWriter writer{link, store, matrix, window, 4096, [] { return 0; }};
  // The outcome pointer receives the bracket's result. `maybePartial` is set because the macro
  // area was already accepted when the key maps failed.
  EXPECT_EQ(model::WriteKeyMapsAndMacros(writer, true, &outcome), 0);
  EXPECT_EQ(outcome.result, device::kResultStatusFF);
  EXPECT_TRUE(outcome.maybePartial);
  EXPECT_EQ(window.texts(), (std::vector<std::string>{"Partly written"}));
}

}  // namespace
