// The lighting panel on the real main window (offscreen) against the real
// libCorvial.so and a real simulated keyboard: its controls are used as a
// user does, and what the keyboard holds is read from the simulator's dump.
#include "lighting/panel/lighting_panel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "app/main_window.h"
#include "lighting/lighting_effects.h"
#include "lighting/lighting_record.h"
#include "lighting/panel/picture_button.h"
#include "lighting/preview_tables.h"
#include "model/button_table.h"
#include "platform/ini_file.h"
#include "settings/language_table.h"
#include "skin/bitmap_slider.h"
#include "skin/message_box.h"
#include "skin/png_button.h"
#include "skin/skin_color_btn.h"
#include "skin/window_message.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace {

using lighting::panel::LightingPanel;
using windowtest::Field;
using windowtest::ProcessUntil;
namespace lp = lighting::panel;

class LightingPanelTest : public windowtest::WindowSuite {
 public:
  static std::string Dump() { return sim_->Control("dump"); }

 protected:
  static void SetUpTestSuite() {
    WindowSuite::SetUpTestSuite();
    ASSERT_TRUE(ProcessUntil([] { return Panel().shown().read; }));
  }

  static LightingPanel& Panel() { return window_->lightingPanel(); }
  // The keyboard's lighting area, 3 × 42 bytes.
  static std::vector<int> Lighting() {
    const std::string hex = Field(Dump(), "lighting");
    std::vector<int> bytes;
    for (std::size_t at = 1; at + 2 <= hex.size() - 1; at += 2)
      bytes.push_back(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
  }
  static long Received() {
    const std::string stats = sim_->Control("stats");
    return std::stol(stats.substr(stats.find('=') + 1));
  }
  // The offsets of the lighting area that `action` changed, once the window
  // is idle again.
  static std::vector<int> Changes(const std::function<void()>& action) {
    const std::vector<int> before = Lighting();
    action();
    // Posted messages handled, then the device work they started done.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ProcessUntil([] { return !window_->busy(); }));
    const std::vector<int> after = Lighting();
    std::vector<int> changed;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
      if (after[i] != before[i]) changed.push_back(static_cast<int>(i));
    return changed;
  }
  static void Click(int id) {
    QWidget* control = Panel().Control(id);
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  }
  static void ChooseEffect(int id) {
    auto* list = static_cast<QComboBox*>(Panel().Control(lp::kEffectList));
    const int position = Panel().shown().state.index.PositionOf(id);
    ASSERT_GE(position, 0);
    list->setCurrentIndex(position);
    emit list->activated(position);
  }
  static void Idle() {
    ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  }
};

std::string LightingPanelTest_Dump();
std::string LightingPanelTest_Dump() {
  return LightingPanelTest::Dump();
}

TEST_F(LightingPanelTest, EachControlWritesExactlyItsBytesOfTheEditedProfile) {
  // Profile 3 is edited: its record is at 84..125.
  window_->Control(app::kFirstProfileButton + 2)->click();
  Idle();
  ASSERT_EQ(Panel().shown().state.editedSlot, 2);
  EXPECT_FALSE(Panel().LightingMode());
  EXPECT_FALSE(Panel().Control(lp::kEffectList)->isVisible()) << "lighting mode off";
  EXPECT_TRUE(Panel().Control(lp::kReportRateButtons[0])->isVisible());

  // Lighting mode on writes nothing to the keyboard, and is remembered.
  const long before = Received();
  EXPECT_TRUE(Changes([] { Click(lp::kLightingSwitch); }).empty());
  EXPECT_TRUE(Panel().LightingMode());
  EXPECT_EQ(platform::ReadIniText(folder_->path() + "/data/M710LTX_204-Q/wskb.ini", "KEYCOLOR",
                                  "DengCheck", ""),
            "1");
  EXPECT_LE(Received() - before, 2) << "at most the active profile asked";
  EXPECT_TRUE(Panel().Control(lp::kEffectList)->isVisible());

  EXPECT_EQ(Changes([] { ChooseEffect(6); }), (std::vector<int>{84}));
  EXPECT_EQ(Lighting()[84], 6);
  // Effect 6 shows colour button B only.
  EXPECT_TRUE(Panel().Control(lp::kColourButtonB)->isVisible());
  EXPECT_FALSE(Panel().Control(lp::kColourButtonA)->isVisible());
  // Effect 7 also writes the multicolour flag (offset 4).
  const std::vector<int> seven = Changes([] { ChooseEffect(7); });
  ASSERT_FALSE(seven.empty());
  EXPECT_EQ(seven.front(), 84);
  for (int offset : seven) EXPECT_TRUE(offset == 84 || offset == 88) << offset;
  EXPECT_EQ(Lighting()[84], 7);
  // Its multicolour toggle flips offset 4.
  const int multicolour = Lighting()[88];
  EXPECT_EQ(Changes([] { Click(lp::kMultiColourA); }), (std::vector<int>{88}));
  EXPECT_EQ(Lighting()[88], multicolour == 0 ? 1 : 0);

  // Arrow keys on the effect list change nothing.
  auto* list = static_cast<QComboBox*>(Panel().Control(lp::kEffectList));
  list->setFocus();
  const long arrows = Received();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Up);
  Idle();
  EXPECT_EQ(Received(), arrows);
  EXPECT_EQ(Lighting()[84], 7);

  // Brightness: the same position sends nothing, another one its byte.
  auto* brightness = static_cast<skin::CBitmapSlider*>(Panel().Control(lp::kBrightnessSlider));
  const int level = brightness->Position();
  const long quiet = Received();
  skin::PostWindowMessage(window_, skin::kMsgSliderPosition, lp::kBrightnessSlider,
                          static_cast<uint32_t>(level));
  Idle();
  EXPECT_EQ(Received(), quiet) << "an unchanged slider sends nothing";
  const int other = level == 0 ? 3 : 0;
  EXPECT_EQ(Changes([&] {
              skin::PostWindowMessage(window_, skin::kMsgSliderPosition, lp::kBrightnessSlider,
                                      static_cast<uint32_t>(other));
            }),
            (std::vector<int>{85}));
  EXPECT_EQ(Lighting()[85], other);

  // Colour A: bytes 88..91 (multicolour off, R, G, B); B follows.
  auto* colourA = static_cast<skin::CSkinColorBtn*>(Panel().Control(lp::kColourButtonA));
  Changes([&] { emit colourA->colourChosen(QColor(0x12, 0x34, 0x56)); });
  const std::vector<int> bytes = Lighting();
  EXPECT_EQ((std::vector<int>{bytes[88], bytes[89], bytes[90], bytes[91]}),
            (std::vector<int>{0, 0x12, 0x34, 0x56}));
  EXPECT_EQ(static_cast<skin::CSkinColorBtn*>(Panel().Control(lp::kColourButtonB))->Colour(),
            QColor(0x12, 0x34, 0x56));
  EXPECT_FALSE(Panel().shown().state.fields.multiColour);

  // Effect 1's second direction: offset 3 becomes 0; effect 17's yellow:
  // offset 17 becomes 1.
  ChooseEffect(1);
  Idle();
  EXPECT_TRUE(Panel().Control(lp::kSecondDirection)->isVisible());
  Changes([] { Click(lp::kSecondDirection); });
  EXPECT_EQ(Lighting()[84 + 3], 0);
  Changes([] { Click(lp::kFirstDirection); });
  EXPECT_EQ(Lighting()[84 + 3], 0xFF);
  ChooseEffect(17);
  Idle();
  EXPECT_FALSE(Panel().Control(lp::kSpeedSlider)->isVisible()) << "effect 17 has no speed";
  EXPECT_EQ(Changes([] { Click(lp::kFirstColourChoice + 1); }), (std::vector<int>{84 + 17}));
  EXPECT_EQ(Lighting()[84 + 17], 1);

  // The report rate: byte 15 of the record; the button pressed in.
  EXPECT_EQ(Changes([] { Click(lp::kReportRateButtons[2]); }), (std::vector<int>{84 + 15}));
  EXPECT_EQ(Lighting()[84 + 15], 2);
  EXPECT_TRUE(
      static_cast<skin::CPngButton*>(Panel().Control(lp::kReportRateButtons[2]))->IsSelected());

  // The other profiles' records never changed.
  const std::vector<int> all = Lighting();
  EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 3), (std::vector<int>{1, 5, 3}));
}

// The keyboard's key colours of a profile, 126 × R, G, B.
std::string KeyColour(int slot, int keyIndex) {
  const std::vector<std::string> profiles =
      windowtest::Strings(LightingPanelTest_Dump(), "key_colours");
  if (profiles.size() != 3) return "";
  return profiles[static_cast<std::size_t>(slot)].substr(static_cast<std::size_t>(keyIndex) * 6, 6);
}

TEST_F(LightingPanelTest, TheCustomEffectPaintsKeysAndTheBaseColourRecoloursTheMarkedOnes) {
  if (!Panel().LightingMode()) Click(lp::kLightingSwitch);
  Idle();
  ASSERT_TRUE(Panel().LightingMode());
  const int slot = Panel().shown().state.editedSlot;
  EXPECT_EQ(Changes([] { ChooseEffect(lighting::kCustomEffect); }), (std::vector<int>{slot * 42}));
  auto* keyA = window_->Control(1058);
  ASSERT_TRUE(keyA->InFrameMode()) << "keys painted from the table";
  EXPECT_TRUE(keyA->isVisible()) << "the custom effect's keys take clicks";

  // Lighting mode off and on again: painted without a write.
  Click(lp::kLightingSwitch);
  Idle();
  EXPECT_FALSE(keyA->InFrameMode());
  const long before = Received();
  Click(lp::kLightingSwitch);
  Idle();
  EXPECT_TRUE(keyA->InFrameMode());
  EXPECT_LE(Received() - before, 2) << "at most the active profile asked, nothing written";

  // A layout chosen goes to the keyboard in seven 54-byte packets between
  // the bracket's two commands: "White", every key white and marked.
  auto* layouts = static_cast<QComboBox*>(Panel().Control(lp::kLayoutList));
  ASSERT_EQ(layouts->count(), 10);
  const long beforeLayout = Received();
  layouts->setCurrentIndex(9);
  emit layouts->activated(9);
  Idle();
  EXPECT_EQ(Received() - beforeLayout, 7 + 2);
  const int keyIndexA = model::KeyIndexOfControl(1058);
  EXPECT_EQ(KeyColour(slot, keyIndexA), "ffffff");
  // Renamed as typed, in the profile's user lighting file.
  layouts->lineEdit()->selectAll();
  QTest::keyClicks(layouts->lineEdit(), "Snow %n");
  Idle();
  EXPECT_EQ(platform::ReadIniText(folder_->path() + "/data/M710LTX_204-Q/UserDengColor_" +
                                      std::to_string(slot) + ".userd",
                                  "MODENAME", "9", ""),
            "Snow %n");

  // The base-colour brush on A, then a new base colour: the marked keys, A
  // and the G keys (entry 125) among them, take it.
  Click(lp::kBaseBrushTool);
  Idle();
  keyA->click();
  Idle();
  auto* base = static_cast<skin::CSkinColorBtn*>(Panel().Control(lp::kBaseColourButton));
  emit base->colourChosen(QColor(0x20, 0x40, 0x60));
  Idle();
  EXPECT_EQ(KeyColour(slot, keyIndexA), "204060");
  EXPECT_EQ(KeyColour(slot, model::kGKeyIndex), "204060");
  EXPECT_EQ(keyA->FrameColour(), QColor(0x20, 0x40, 0x60));

  // The colour brush paints one key with the brush colour, unmarked.
  Click(lp::kColourBrushTool);
  auto* brush = static_cast<skin::CSkinColorBtn*>(Panel().Control(lp::kBrushColourButton));
  emit brush->colourChosen(QColor(0xA0, 0x00, 0x0B));
  Idle();
  keyA->click();
  Idle();
  EXPECT_EQ(KeyColour(slot, keyIndexA), "a0000b");
  emit base->colourChosen(QColor(0x01, 0x02, 0x03));
  Idle();
  EXPECT_EQ(KeyColour(slot, keyIndexA), "a0000b") << "no longer marked";

  // A D key in lighting mode changes no colour.
  const std::vector<std::string> colours = windowtest::Strings(Dump(), "key_colours");
  window_->Control(model::kFirstDKeyButtonId)->setEnabled(true);
  window_->Control(model::kFirstDKeyButtonId)->click();
  Idle();
  EXPECT_EQ(windowtest::Strings(Dump(), "key_colours"), colours);
}

TEST_F(LightingPanelTest, RestoreDefaultsAsksThenResetsTheKeysAndTheLightingAndApplies) {
  if (!Panel().LightingMode()) Click(lp::kLightingSwitch);
  Idle();
  const int slot = Panel().shown().state.editedSlot;
  ChooseEffect(6);
  Idle();
  // A key of the active profile reassigned on the keyboard.
  const int active = window_->shownSlot();
  {
    std::lock_guard lock(window_->store().mutex());
    window_->store().SetAction(active, 0x1E, model::kActionDisabled, 0, 0);
  }
  window_->session().SetApplyPending(true);
  window_->OnCommand(app::kApplyButton);
  Idle();
  const std::string assigned =
      windowtest::Strings(Dump(), "keymaps")[static_cast<std::size_t>(active)];

  std::vector<QString> asked;
  QMessageBox::StandardButton answer = QMessageBox::No;
  skin::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    asked.push_back(text);
    return answer;
  });
  const long before = Received();
  window_->OnCommand(app::kDefaultButton);
  Idle();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].toStdString(), settings::Text("MAIN_PROMPT_DEFAULT"));
  EXPECT_EQ(Received(), before) << "No changes nothing";

  answer = QMessageBox::Yes;
  window_->OnCommand(app::kDefaultButton);
  Idle();
  skin::SetMessageSeam({});
  const std::vector<int> bytes = Lighting();
  const auto defaults = lighting::DefaultRecordBytes();
  EXPECT_EQ(std::vector<int>(bytes.begin() + slot * 42, bytes.begin() + slot * 42 + 35),
            std::vector<int>(defaults.begin(), defaults.end()));
  EXPECT_EQ(Panel().shown().state.fields.effect, 1);
  const std::string reset =
      windowtest::Strings(Dump(), "keymaps")[static_cast<std::size_t>(active)];
  EXPECT_NE(reset, assigned);
  EXPECT_EQ(reset.substr(19 * 6, 6), "020204") << "A back to its default, applied";
  EXPECT_FALSE(window_->IsApplyPending());
}

TEST_F(LightingPanelTest, ThePreviewAnimatesEffectFourOnTheKeysOnlyWhileItCanBeSeen) {
  if (!Panel().LightingMode()) Click(lp::kLightingSwitch);
  Idle();
  ChooseEffect(4);
  Idle();
  ASSERT_TRUE(Panel().preview()->running());
  // Every key shows the wheel's colour two entries on at each 50 ms step.
  const bool forward = Panel().shown().state.fields.direction == lighting::kFirstDirection;
  skin::CPngButton* key = window_->Control(1058);
  for (int step = 1; step <= 3; ++step) {
    const int entry = forward ? 2 * step : lighting::kWheelSize - 2 * step;
    const lighting::Rgb expected = lighting::ColourWheel()[static_cast<std::size_t>(entry)];
    const QColor colour(lighting::Red(expected), lighting::Green(expected),
                        lighting::Blue(expected));
    EXPECT_TRUE(ProcessUntil([&] { return key->InFrameMode() && key->FrameColour() == colour; }, 5))
        << "step " << step;
  }
  // Hidden, or with lighting mode off, the timer does not run at all.
  window_->hide();
  EXPECT_FALSE(Panel().preview()->running());
  window_->show();
  EXPECT_TRUE(Panel().preview()->running());
  Click(lp::kLightingSwitch);
  Idle();
  EXPECT_FALSE(Panel().preview()->running());
  EXPECT_FALSE(key->InFrameMode());
  EXPECT_TRUE(key->isVisible()) << "the keys take clicks again";
}

// The keyboard's own keys change its lighting: its event makes the program
// read the lighting again.
TEST_F(LightingPanelTest, TheKeyboardsLightingEventReadsTheLightingAgain) {
  const int slot = Panel().shown().state.editedSlot;
  const std::string before = Field(Dump(), "lighting");
  std::string changed = before;
  changed.replace(1 + static_cast<std::size_t>(slot) * 84, 2, "0b");  // the edited effect: 11
  std::string state =
      "quorvane-simkbd state 1\nlighting " + changed.substr(1, changed.size() - 2) + "\n";
  const std::string path = folder_->path() + "/changed.state";
  std::ofstream(path) << state;
  ASSERT_EQ(sim_->Control("load " + path), "");
  Idle();
  ASSERT_NE(Panel().shown().state.fields.effect, 11);
  ASSERT_EQ(sim_->Control("event lighting"), "");
  EXPECT_TRUE(ProcessUntil([] { return Panel().shown().state.fields.effect == 11; }));
}

// A keyboard that lists effects the panel has no row for, and a record with
// bytes out of their ranges: the panel shows the defaults the program gives
// them, sends nothing for what has no row, and survives the keyboard
// leaving while a slider moves.
// A change the keyboard refuses is said once, and the control shows what the
// keyboard holds, not what was asked for.
TEST_F(LightingPanelTest, ARefusedChangeIsSaidAndTheControlShowsTheKeyboardsValue) {
  Idle();
  if (!Panel().LightingMode()) Click(lp::kLightingSwitch);
  Idle();
  std::vector<std::string> told;
  skin::SetMessageSeam([&](const QString& text, const QString&, QMessageBox::StandardButtons) {
    told.push_back(text.toStdString());
    return QMessageBox::Ok;
  });
  const int rate = Panel().shown().state.fields.reportRate;
  const int other = rate == 1 ? 2 : 1;
  const int brightness = Panel().shown().state.fields.brightness;
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"polling rate", [&] { Click(lp::kReportRateButtons[static_cast<std::size_t>(other)]); }},
      {"brightness",
       [&] {
         skin::PostWindowMessage(window_, skin::kMsgSliderPosition, lp::kBrightnessSlider,
                                 static_cast<uint32_t>(brightness == 1 ? 2 : 1));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    const std::vector<int> before = Lighting();
    ASSERT_EQ(sim_->Control("status ff 100"), "");
    c.change();
    QCoreApplication::processEvents();
    Idle();
    ASSERT_TRUE(ProcessUntil([&] { return !told.empty(); }));
    sim_->Control("clear-faults");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("The keyboard did not take the lighting change", 0), 0u) << told[0];
    EXPECT_EQ(Lighting(), before);
    EXPECT_EQ(Panel().shown().state.fields.reportRate, rate);
    EXPECT_EQ(Panel().shown().state.fields.brightness, brightness);
    EXPECT_TRUE(static_cast<skin::CPngButton*>(
                    Panel().Control(lp::kReportRateButtons[static_cast<std::size_t>(rate)]))
                    ->IsSelected());
  }
  skin::SetMessageSeam({});
}

TEST_F(LightingPanelTest, OddEffectsAndBytesOutOfRangeShowDefaultsAndSendNothingForThem) {
  std::string record(42 * 2, '0');
  auto put = [&](int offset, const char* hex) { record.replace(offset * 2, 2, hex); };
  put(0, "63");   // effect 99: not in the list
  put(1, "03");   // brightness
  put(15, "07");  // report rate above 3
  put(17, "09");  // colour choice outside 0..3
  const std::string settings =
      "0000000000000000080100200113150400000000000000000000000000000000000000000000000000000000";
  const std::string state = folder_->path() + "/odd.state";
  std::ofstream(state) << "quorvane-simkbd state 1\nsettings " << settings << "\nlighting "
                       << record << record << record << "\n";
  ASSERT_EQ(sim_->Control("load " + state), "");
  window_->OnCommand(app::kFirstProfileButton);  // read again
  Idle();
  if (!Panel().LightingMode()) Click(lp::kLightingSwitch);
  Idle();
  const lp::PanelView& shown = Panel().shown();
  EXPECT_EQ(shown.state.fields.reportRate, 3);
  EXPECT_EQ(shown.state.fields.colourChoice, 0) << "red";
  EXPECT_TRUE(
      static_cast<skin::CPngButton*>(Panel().Control(lp::kReportRateButtons[3]))->IsSelected());
  auto* list = static_cast<QComboBox*>(Panel().Control(lp::kEffectList));
  EXPECT_EQ(list->count(), 4);
  EXPECT_EQ(list->currentIndex(), -1) << "effect 99 is not in the list";

  // Effect 19 and 21 have no row: choosing them writes nothing.
  const long before = Received();
  for (int id : {19, 21}) {
    ChooseEffect(id);
    Idle();
  }
  EXPECT_EQ(Received(), before);
  // The list's effect 4 is written.
  EXPECT_EQ(Changes([] { ChooseEffect(4); }), (std::vector<int>{0}));

  // The keyboard leaves while the brightness slider moves: no crash, the
  // window hides.
  ASSERT_EQ(sim_->Control("after 2 unplug"), "");
  for (int position = 0; position <= 5; ++position)
    skin::PostWindowMessage(window_, skin::kMsgSliderPosition, lp::kBrightnessSlider,
                            static_cast<uint32_t>(position));
  EXPECT_TRUE(ProcessUntil([] { return !window_->isVisible() && !window_->busy(); }));
  ASSERT_EQ(sim_->Control("plug"), "");
  EXPECT_TRUE(ProcessUntil([] { return !window_->busy() && Panel().shown().read; }));
}

}  // namespace
