// The custom effect's per-key colours against the firmware model: which keys
// each brush and the base colour change, what reaches the keyboard and
// where, and what the user lighting files keep.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "device/report_packet.h"
#include "lighting/custom_colours.h"
#include "lighting/lighting_control.h"
#include "lighting/lighting_effects.h"
#include "platform/file_io.h"
#include "sim/sim_keyboard.h"
#include "tests/device/device_test_support.h"
#include "tests/lighting/lighting_test_support.h"
#include "tests/support/loopback_service.h"
#include "tests/support/sim_process.h"
#include "tests/support/small_disk.h"

namespace {

using lighting::Colour;
using lighting::MakeColour;

// Control ids are what PaintKey takes; the trailing numbers are the key indexes that table().At,
// ReadKey and the write offsets use.
constexpr int kEsc = 1022;  // KeyIndex 0
constexpr int kA = 1058;    // 64
constexpr int kB = 1075;    // 90
constexpr int kEnd = 1098;  // 57
constexpr int kD1 = 1016;   // no KeyIndex
constexpr int kG1 = 1000;   // 125
constexpr Colour kRed = MakeColour(255, 0, 0);
constexpr Colour kGreen = MakeColour(0, 200, 0);
constexpr Colour kBlue = MakeColour(0, 0, 255);
constexpr Colour kTeal = MakeColour(0, 128, 128);

using lightingtest::Write;

// Red, green, blue in that order, the byte order of the write payloads and of the simulated
// keyboard's table.
std::vector<uint8_t> Rgb(Colour c) {
  return {lighting::Red(c), lighting::Green(c), lighting::Blue(c)};
}

// Every test runs against a simulated keyboard behind the loopback service, with the user lighting
// files in a temporary folder; CustomColours and LightingControl both work through the one link
// and state.
class KeyColoursTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: colours and control take references to link,
  // state, view and userFiles, so those must stay declared above them.
  KeyColoursTest() : link(service.Api(), testsupport::QuickTimings()) {
    platform::EnsureFolder(profiles);
    // Every profile has its file, as the program makes them: one without a
    // layout reads every key at its default.
    for (int slot = 0; slot < 3; ++slot)
      platform::ReplaceFileAtomically(userFiles.UserFilePath(slot), "[PRESENTMODE]\nmode=0\n");
    service.UseKeyboard(&keyboard);
    // The control channel starts only after the keyboard is attached, so the first traffic already
    // reaches it.
    link.StartControlChannel();
  }

  // Reads profile `slot`, selects `effect` and forgets the traffic.
  void Select(int slot, int effect = lighting::kCustomEffect) {
    // The slot is set before Read, so the read and the effect selection apply to that profile.
    control.SetEditedSlot(slot);
    ASSERT_EQ(control.Read(), 0);
    ASSERT_EQ(control.SelectEffect(state.index.PositionOf(effect)), 1);
    // Clears what Read and SelectEffect sent, so later checks see only the step under test.
    Forget();
  }
  void Forget() {
    // Waits first, so queued reports are sent before the record is cleared.
    service.WaitIdle();
    service.ClearSent();
    view.frames.clear();
    view.calls = 0;
  }
  void UserFile(int slot, const std::string& text) {
    ASSERT_TRUE(platform::ReplaceFileAtomically(userFiles.UserFilePath(slot), text));
  }
  std::string UserFileText(int slot) const {
    std::string text;
    platform::ReadWholeFile(userFiles.UserFilePath(slot), &text);
    return text;
  }
  // Keeps only key-colour writes and turns each into an offset and a payload; the offset is two
  // little-endian bytes, so bytes 0x00 0x02 give 512.
  std::vector<Write> KeyColourWrites() const {
    std::vector<Write> writes;
    for (const auto& report : service.Sent()) {
      if (report[device::kReportCommandByte] != device::kCommandWriteKeyColours) continue;
      const int length = report[device::kReportLengthByte];
      writes.push_back(
          {report[device::kReportOffsetByte] | (report[device::kReportOffsetByte + 1] << 8),
           std::vector<uint8_t>(report.begin() + device::kReportDataByte,
                                report.begin() + device::kReportDataByte + length)});
    }
    return writes;
  }
  std::vector<int> Commands() const {
    std::vector<int> commands;
    // Reads byte 3 of every sent report, whatever its command, so each test can check the bracket
    // around its writes.
    for (const auto& report : service.Sent()) commands.push_back(report[3]);
    return commands;
  }
  std::vector<uint8_t> KeyboardKey(int slot, int key) const {
    const auto colours = keyboard.KeyColours(slot);
    // Three bytes per key index: key 57 sits at bytes 171 to 173 of the slot's table.
    const auto at = static_cast<std::size_t>(key) * 3;
    return {colours[at], colours[at + 1], colours[at + 2]};
  }
  // The seven packets of the whole table of `slot`.
  std::vector<Write> AllKeysWrites(int slot) const {
    // Built from the table, not from traffic: seven packets of 54 bytes cover bytes 0 to 377, so
    // slot 1 runs from offset 512 to 512 + 324 = 836 for the last packet.
    const auto bytes = colours.table().Bytes(slot);
    std::vector<Write> writes;
    for (int i = 0; i < 7; ++i)
      writes.push_back({slot * 512 + i * 54,
                        std::vector<uint8_t>(bytes.begin() + i * 54, bytes.begin() + i * 54 + 54)});
    return writes;
  }

  testsupport::TempFolder folder;
  std::string profiles = folder.path() + "/profiles";
  sim::SimKeyboard keyboard;
  testsupport::LoopbackService service;
  device::DeviceLink link;
  lighting::LightingState state;
  lighting::KeyViewRecorder view;
  lighting::UserLightingFiles userFiles{profiles, folder.path()};
  lighting::CustomColours colours{link, state, userFiles, view};
  lighting::LightingControl control{link, state, "", colours, &userFiles};
};

TEST_F(KeyColoursTest, KeyClicksOutsideTheCustomEffectOrWithoutAColourChangeNothing) {
  struct Case {
    int effect;
    int controlId;
    bool lightingMode;
  };
  // Each case must leave the traffic, the view, the file, the keyboard and the table as they were;
  // the first case also has the lighting mode off.
  const std::vector<Case> cases = {
      {1, kEsc, false}, {5, kA, true},   {18, kEnd, true},
      {20, kD1, true},  {20, kG1, true}, {20, 4242, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.effect << " " << test.controlId);
    Select(1, test.effect);
    state.lightingMode = test.lightingMode;
    colours.ChooseTool(lighting::kBaseColourBrush);
    const std::string fileBefore = UserFileText(1);
    const auto keyboardBefore =
        std::vector<uint8_t>(keyboard.KeyColours(1).begin(), keyboard.KeyColours(1).end());
    EXPECT_FALSE(colours.PaintKey(test.controlId));
    EXPECT_FALSE(colours.PaintKeyWithBrush(test.controlId, kBlue));
    service.WaitIdle();
    EXPECT_TRUE(service.Sent().empty());
    EXPECT_EQ(view.calls, 0);
    EXPECT_EQ(UserFileText(1), fileBefore);
    EXPECT_EQ(std::vector<uint8_t>(keyboard.KeyColours(1).begin(), keyboard.KeyColours(1).end()),
              keyboardBefore);
    // Key index 0 still holds 0, the value nothing has written.
    EXPECT_EQ(colours.table().At(1, 0), 0u);
  }

  // tool=2 is neither brush; key 64 keeps the red that a layout without key entries gives.
  UserFile(1, "[Mode0]\ntool=2\n");
  colours.LoadLayout();
  Forget();
  EXPECT_FALSE(colours.PaintKey(kA)) << "a tool that is neither brush";
  service.WaitIdle();
  EXPECT_TRUE(service.Sent().empty());
  EXPECT_EQ(userFiles.ReadKey(1, 0, 64).colour, kRed);
}

TEST_F(KeyColoursTest, PaintingAKeyWritesItsThreeBytesAndSavesItWithItsMark) {
  struct Case {
    int slot;
    int layout;
    int tool;
    int controlId;
    int key;
  };
  // The cases cover both brushes, all three slots, several layouts and the Fn button.
  const std::vector<Case> cases = {
      {1, 0, lighting::kBaseColourBrush, kEsc, 0},
      {2, 3, lighting::kBaseColourBrush, kEnd, 57},
      {0, 9, lighting::kColourBrush, model::kFnButtonId, model::kFnKeyIndex},
      {2, 1, lighting::kColourBrush, kB, 90},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << test.slot << " key " << test.key);
    Select(test.slot);
    ASSERT_TRUE(colours.ChooseLayout(test.layout));
    colours.ChooseTool(test.tool);
    colours.SetBaseColour(kTeal);
    colours.SetBrushColour(kGreen);
    Forget();
    // The base-colour brush paints the base colour and marks the key; the colour brush paints the
    // brush colour and leaves the key unmarked.
    const bool marked = test.tool == lighting::kBaseColourBrush;
    const Colour colour = marked ? kTeal : kGreen;

    EXPECT_EQ(colours.PaintKey(test.controlId), 1);
    EXPECT_TRUE(colours.LastFileWritesOk());
    service.WaitIdle();
    // The single key-colour write is bracketed by commands 1 and 2.
    EXPECT_EQ(Commands(), (std::vector<int>{1, device::kCommandWriteKeyColours, 2}));
    // The offset is slot × 512 + key × 3: slot 2, key 57 gives 1024 + 171 = 1195.
    EXPECT_EQ(KeyColourWrites(),
              (std::vector<Write>{{test.slot * 512 + test.key * 3, Rgb(colour)}}));
    EXPECT_EQ(KeyboardKey(test.slot, test.key), Rgb(colour));
    EXPECT_EQ(colours.table().At(test.slot, test.key), colour);
    EXPECT_EQ(colours.marks().Marked(test.controlId, test.slot), marked);
    EXPECT_EQ(view.frames, (std::map<int, Colour>{{test.controlId, colour}}));
    const auto saved = userFiles.ReadKey(test.slot, test.layout, test.key);
    EXPECT_EQ(saved.colour, colour);
    EXPECT_EQ(saved.marked, marked);
  }
  std::string text = UserFileText(2);
  EXPECT_NE(text.find("[Mode3]"), std::string::npos);
  // A key line holds the key index, then red, green, blue and the mark: teal marked, under the
  // section of layout 3.
  EXPECT_NE(text.find("57=0,128,128,1"), std::string::npos) << text;
}

TEST_F(KeyColoursTest, TheBrushCommandPaintsWithoutTouchingTheLayoutsTools) {
  Select(0);
  colours.ChooseTool(lighting::kBaseColourBrush);
  colours.SetBrushColour(kGreen);
  Forget();
  // Paints the given colour unmarked, while the tool and brush colour saved earlier stay as they
  // were.
  EXPECT_EQ(colours.PaintKeyWithBrush(kA, kBlue), 1);
  EXPECT_EQ(userFiles.ReadKey(0, 0, 64).colour, kBlue);
  EXPECT_FALSE(userFiles.ReadKey(0, 0, 64).marked);
  const auto tools = userFiles.ReadTools(0, 0);
  EXPECT_EQ(tools.tool, lighting::kBaseColourBrush);
  EXPECT_EQ(tools.brushColour, kGreen);
}

// A is painted with the base-colour brush, so it is marked; B is painted with the colour brush, so
// it is not.
TEST_F(KeyColoursTest, BaseColourChangeRecoloursTheMarkedKeysOnly) {
  Select(1);
  colours.ChooseTool(lighting::kBaseColourBrush);
  colours.SetBaseColour(kTeal);
  colours.PaintKey(kA);
  colours.ChooseTool(lighting::kColourBrush);
  colours.SetBrushColour(kGreen);
  colours.PaintKey(kB);
  Forget();

  // A new base colour repaints only marked keys, A to blue while B stays green, and sends the
  // whole table of the slot.
  EXPECT_EQ(colours.SetBaseColour(kBlue), 1);
  service.WaitIdle();
  EXPECT_EQ(colours.table().At(1, 64), kBlue);
  EXPECT_EQ(colours.table().At(1, 90), kGreen);
  EXPECT_EQ(view.frames, (std::map<int, Colour>{{kA, kBlue}}));
  EXPECT_EQ(userFiles.ReadKey(1, 0, 64).colour, kBlue);
  EXPECT_TRUE(userFiles.ReadKey(1, 0, 64).marked);
  EXPECT_EQ(userFiles.ReadKey(1, 0, 90).colour, kGreen);
  EXPECT_EQ(userFiles.ReadTools(1, 0).baseColour, kBlue);
  EXPECT_EQ(KeyColourWrites(), AllKeysWrites(1));
  EXPECT_EQ(KeyboardKey(1, 64), Rgb(kBlue));
  EXPECT_EQ(KeyboardKey(1, 90), Rgb(kGreen));

  Forget();
  const std::string before = UserFileText(1);
  // Setting the colour already in use changes nothing anywhere.
  EXPECT_EQ(colours.SetBaseColour(kBlue), 1);
  service.WaitIdle();
  EXPECT_TRUE(service.Sent().empty()) << "the base colour already set sends nothing";
  EXPECT_EQ(view.calls, 0);
  EXPECT_EQ(UserFileText(1), before);
}

TEST_F(KeyColoursTest, ALayoutWithoutEntriesLoadsEveryKeyRedAndMarked) {
  // Slot 1's file holds only the present-mode section, so every key has its default.
  Select(1);
  EXPECT_EQ(colours.LoadLayout(), 1);
  service.WaitIdle();
  for (const auto& button : model::KeyButtons()) {
    ASSERT_EQ(colours.table().At(1, button.keyIndex), kRed) << button.controlId;
    ASSERT_TRUE(colours.marks().Marked(button.controlId, 1)) << button.controlId;
    EXPECT_FALSE(colours.marks().Marked(button.controlId, 0)) << "other profiles keep theirs";
  }
  EXPECT_EQ(colours.table().At(1, model::kFnKeyIndex), kRed);
  EXPECT_EQ(colours.table().At(1, model::kGKeyIndex), kRed);
  EXPECT_TRUE(colours.marks().Marked(kG1, 1));
  // Index 13 belongs to no button, so loading leaves it at 0.
  EXPECT_EQ(colours.table().At(1, 13), 0u) << "an index without a button keeps its value";

  const auto writes = KeyColourWrites();
  ASSERT_EQ(writes.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    // The seven packets follow each other: 512, 566, 620 and so on, 54 bytes each.
    EXPECT_EQ(writes[static_cast<std::size_t>(i)].offset, 512 + i * 54);
    EXPECT_EQ(writes[static_cast<std::size_t>(i)].bytes.size(), 54u);
  }
  EXPECT_EQ(writes, AllKeysWrites(1));
  EXPECT_EQ(Commands().front(), 1);
  EXPECT_EQ(Commands().back(), 2);
  const auto table = colours.table().Bytes(1);
  const auto onKeyboard = keyboard.KeyColours(1);
  // After loading, the keyboard's table equals the program's table byte for byte.
  EXPECT_TRUE(std::equal(table.begin(), table.end(), onKeyboard.begin(), onKeyboard.end()));
  EXPECT_EQ(view.calls, 0) << "loading does not repaint the buttons";
}

TEST_F(KeyColoursTest, LoadingReadsTheLayoutInUseWithItsToolsAndKeys) {
  // jcolor is read as the loaded base colour and color as the brush colour; a key's last field is
  // its mark, nonzero meaning marked, and 125 is the G keys' entry.
  UserFile(2,
           "[PRESENTMODE]\nmode=7\n[Mode7]\ntool=1\njcolor=1,2,3\ncolor=4,5,6\n"
           "0=0,0,255,0\n57=10,20,30,5\n125=0,128,128,0\n");
  Select(2);
  EXPECT_EQ(colours.LoadLayout(), 1);
  const auto& custom = colours.custom();
  EXPECT_EQ(custom.layout, 7);
  EXPECT_EQ(custom.tool, 1);
  EXPECT_EQ(custom.loadedBaseColour, MakeColour(1, 2, 3));
  EXPECT_EQ(custom.brushColour, MakeColour(4, 5, 6));
  EXPECT_EQ(colours.table().At(2, 0), kBlue);
  EXPECT_FALSE(colours.marks().Marked(kEsc, 2));
  EXPECT_EQ(colours.table().At(2, 57), MakeColour(10, 20, 30));
  EXPECT_TRUE(colours.marks().Marked(kEnd, 2));
  EXPECT_EQ(colours.table().At(2, model::kGKeyIndex), kTeal) << "the G keys' entry is read too";
  // The G keys' entry carries mark 0, so none of their buttons is marked.
  for (int id : model::kGKeyButtonIds) EXPECT_FALSE(colours.marks().Marked(id, 2));
  EXPECT_EQ(KeyboardKey(2, 57), (std::vector<uint8_t>{10, 20, 30}));

  colours.SetBaseColour(kGreen);
  colours.SetBrushColour(kRed);
  // Showing the controls goes back to the loaded colours, not the ones set after loading; the two
  // brush pictures swap when the tool changes.
  auto shown = colours.ShowCustomControls();
  EXPECT_EQ(shown.layout, 7);
  EXPECT_EQ(shown.baseColour, MakeColour(1, 2, 3)) << "back to the loaded colours";
  EXPECT_EQ(shown.brushColour, MakeColour(4, 5, 6));
  EXPECT_STREQ(shown.colourBrushPicture, "user1up.bmp");
  EXPECT_STREQ(shown.baseBrushPicture, "user2down.bmp");
  colours.ChooseTool(lighting::kColourBrush);
  shown = colours.Controls();
  EXPECT_STREQ(shown.colourBrushPicture, "user1down.bmp");
  EXPECT_STREQ(shown.baseBrushPicture, "user2up.bmp");
}

TEST_F(KeyColoursTest, TheGKeysColourSurvivesAReload) {
  Select(0);
  // Every key, the G keys among them, comes back red and marked from a file without entries.
  colours.LoadLayout();  // all red and marked, the G keys too
  Forget();
  EXPECT_EQ(colours.SetBaseColour(kGreen), 1);
  for (int id : model::kGKeyButtonIds) EXPECT_EQ(view.frames[id], kGreen);
  EXPECT_EQ(userFiles.ReadKey(0, 0, model::kGKeyIndex).colour, kGreen);

  // A fresh start of the program reads the layout again.
  lighting::KeyViewRecorder otherView;
  // A second CustomColours on the same link, state and files reads the saved layout as a new
  // program start would.
  lighting::CustomColours reloaded{link, state, userFiles, otherView};
  EXPECT_EQ(reloaded.LoadLayout(), 1);
  EXPECT_EQ(reloaded.table().At(0, model::kGKeyIndex), kGreen);
  EXPECT_TRUE(reloaded.marks().Marked(kG1, 0));
  service.WaitIdle();
  EXPECT_EQ(KeyboardKey(0, model::kGKeyIndex), Rgb(kGreen));
}

TEST_F(KeyColoursTest, RecomputingMarksFollowsTheLoadedBaseColourInEveryProfile) {
  // The base colour is teal; key 0 is teal but saved unmarked, and key 57 is blue but saved
  // marked.
  UserFile(1, "[Mode0]\njcolor=0,128,128\n0=0,128,128,0\n57=0,0,255,1\n125=0,128,128,0\n");
  Select(1);
  colours.LoadLayout();
  // Marks are recomputed from colours: a key is marked when it equals the loaded base colour,
  // whatever mark the file saved; the Fn button stays unmarked.
  colours.RecomputeMarks();
  EXPECT_TRUE(colours.marks().Marked(kEsc, 1)) << "the base colour, though saved unmarked";
  EXPECT_FALSE(colours.marks().Marked(kEnd, 1)) << "another colour, though saved marked";
  EXPECT_FALSE(colours.marks().Marked(kA, 1)) << "red";
  EXPECT_TRUE(colours.marks().Marked(kG1, 1));
  EXPECT_FALSE(colours.marks().Marked(model::kFnButtonId, 1));
  // Profiles not loaded hold black keys, which differ from the base colour.
  EXPECT_FALSE(colours.marks().Marked(kEsc, 0));

  // With a black base colour, the black keys of profiles 0 and 2 become marked, while slot 1 now
  // reloads red and unmarked.
  UserFile(1, "[Mode0]\njcolor=0,0,0\n");
  colours.LoadLayout();
  colours.RecomputeMarks();
  EXPECT_TRUE(colours.marks().Marked(kEsc, 0)) << "black keys follow a black base colour";
  EXPECT_TRUE(colours.marks().Marked(kG1, 2));
  EXPECT_FALSE(colours.marks().Marked(kEsc, 1)) << "red";
}

TEST_F(KeyColoursTest, ChoosingALayoutStoresLoadsWritesAndPaintsIt) {
  // Named layouts come from the name section; any layout without a name reads as "0".
  UserFile(1, "[MODENAME]\n3=Evening\n[Mode3]\njcolor=0,0,255\n64=0,200,0,0\n");
  Select(1);
  auto names = colours.LayoutNames();
  EXPECT_EQ(names[3], "Evening");
  EXPECT_EQ(names[0], "0");
  EXPECT_EQ(names[9], "0");

  EXPECT_EQ(colours.ChooseLayout(3), 1);
  EXPECT_EQ(userFiles.ReadLayoutInUse(1), 3);
  EXPECT_EQ(colours.custom().layout, 3);
  EXPECT_EQ(colours.custom().baseColour, kBlue);
  EXPECT_EQ(colours.table().At(1, 64), kGreen);
  service.WaitIdle();
  EXPECT_EQ(KeyColourWrites(), AllKeysWrites(1));
  EXPECT_EQ(KeyboardKey(1, 64), Rgb(kGreen));
  // Choosing a layout paints every button that can be marked; Esc has no entry and shows the
  // default red.
  EXPECT_EQ(view.frames.size(), static_cast<std::size_t>(lighting::kMarkedButtonCount));
  EXPECT_EQ(view.frames[kA], kGreen);
  EXPECT_EQ(view.frames[kEsc], kRed);

  colours.RenameLayout("Night");
  EXPECT_EQ(userFiles.ReadLayoutName(1, 3), "Night");
  EXPECT_EQ(userFiles.ReadLayoutName(1, 0), "0");

  Forget();
  // Layouts 10 and −1 are refused with no traffic, and the layout in use stays 3; names run from 0
  // to 9.
  EXPECT_FALSE(colours.ChooseLayout(10));
  EXPECT_FALSE(colours.ChooseLayout(-1));
  service.WaitIdle();
  EXPECT_TRUE(service.Sent().empty());
  EXPECT_EQ(userFiles.ReadLayoutInUse(1), 3);
}

TEST_F(KeyColoursTest, EffectSelectionAndDefaultsReachTheKeysThroughTheHooks) {
  Select(0);
  colours.LoadLayout();
  Forget();
  // Selecting the custom effect paints the buttons from the table and writes no key colours.
  ASSERT_EQ(control.SelectEffect(state.index.PositionOf(lighting::kCustomEffect)), 1);
  service.WaitIdle();
  EXPECT_TRUE(KeyColourWrites().empty()) << "painting from the table writes nothing";
  EXPECT_EQ(view.frames.size(), static_cast<std::size_t>(lighting::kMarkedButtonCount));
  EXPECT_EQ(view.frames[kG1], kRed);

  ASSERT_EQ(control.SelectEffect(state.index.PositionOf(1)), 1);
  EXPECT_TRUE(view.frames.empty()) << "another effect clears the painting";

  // The factory file's folder is made before the file is written into it.
  ASSERT_TRUE(platform::EnsureFolder(folder.path() + "/Skins"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(userFiles.FactoryFilePath(),
                                              "[PRESENTMODE]\nmode=2\n[Mode2]\n0=0,0,255,1\n"));
  Forget();
  // Restoring defaults reads the factory file's layout 2 into slot 0 and sends the whole table of
  // that slot.
  EXPECT_EQ(control.RestoreDefaults(), 1);
  service.WaitIdle();
  EXPECT_EQ(colours.custom().layout, 2);
  EXPECT_EQ(colours.table().At(0, 0), kBlue);
  EXPECT_EQ(KeyColourWrites(), AllKeysWrites(0));
  EXPECT_EQ(KeyboardKey(0, 0), Rgb(kBlue));
}

TEST_F(KeyColoursTest, AFailedWriteIsReportedAndTheStateFollowsTheUser) {
  Select(1);
  colours.ChooseTool(lighting::kColourBrush);
  colours.SetBrushColour(kGreen);
  // The keyboard answers with error status for its next 10 replies, so PaintKey does not report
  // success, yet the table and the file keep the user's green.
  keyboard.faults().errorStatusReplies = 10;
  EXPECT_NE(colours.PaintKey(kA), 1);
  EXPECT_EQ(colours.table().At(1, 64), kGreen);
  EXPECT_EQ(userFiles.ReadKey(1, 0, 64).colour, kGreen);
  EXPECT_EQ(Commands().back(), device::kCommandConfigEnd) << "the bracket is still closed";
}

TEST_F(KeyColoursTest, AFileThatCannotBeWrittenIsReported) {
  Select(1);
  // The profile folder on a full disk: its file reads, but cannot be replaced.
  testsupport::SmallDisk disk(profiles, 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  UserFile(1, "[PRESENTMODE]\nmode=0\n");
  // 128 KiB of filler fills the disk, so replacing the file fails while the keyboard write still
  // succeeds and PaintKeyWithBrush returns 1.
  std::ofstream(profiles + "/filler") << std::string(128 * 1024, 'x');
  EXPECT_EQ(colours.PaintKeyWithBrush(kA, kGreen), 1);
  EXPECT_FALSE(colours.LastFileWritesOk());
  colours.RenameLayout("x");
  EXPECT_FALSE(colours.LastFileWritesOk());
}

// Without a window to ask, a file that fails its check stops every change:
// nothing is sent and nothing written, and the check says why.
TEST_F(KeyColoursTest, AFileThatFailsItsCheckStopsEveryChange) {
  Select(1);
  ASSERT_TRUE(colours.ChooseLayout(3));
  // A file that fails its check: each change returns the refusal, and those with no result show it
  // through LastFileWritesOk.
  UserFile(1, "rubbish");
  Forget();
  const std::vector<uint8_t> before(keyboard.KeyColours(1).begin(), keyboard.KeyColours(1).end());
  EXPECT_EQ(colours.LoadLayout(), lighting::kResultFileRefused);
  EXPECT_EQ(colours.ChooseLayout(2), lighting::kResultFileRefused);
  EXPECT_EQ(colours.PaintKeyWithBrush(kA, kGreen), lighting::kResultFileRefused);
  EXPECT_EQ(colours.SetBaseColour(kGreen), lighting::kResultFileRefused);
  colours.ChooseTool(lighting::kBaseColourBrush);
  EXPECT_FALSE(colours.LastFileWritesOk());
  colours.RenameLayout("x");
  EXPECT_FALSE(colours.LastFileWritesOk());
  EXPECT_EQ(colours.LastFileCheck().problem, lighting::LightingFileProblem::kBadLine);
  service.WaitIdle();
  EXPECT_TRUE(service.Sent().empty());
  EXPECT_EQ(view.calls, 0);
  EXPECT_EQ(UserFileText(1), "rubbish");
  EXPECT_EQ(std::vector<uint8_t>(keyboard.KeyColours(1).begin(), keyboard.KeyColours(1).end()),
            before);
}

}  // namespace
