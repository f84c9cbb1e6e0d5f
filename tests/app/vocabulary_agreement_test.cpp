// What the window shows in English is what quorvanectl prints and takes:
// the key buttons' captions, the effect list, the polling-rate buttons and
// the colour layout list of the real window (offscreen, on a real simulated
// keyboard) against the real quorvanectl run beside it.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/main_window.h"
#include "lighting/panel/lighting_panel.h"
#include "model/button_table.h"
#include "skin/png_button.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"
#include "vocabulary/key_names.h"
#include "vocabulary/lighting_names.h"

namespace {

namespace lp = lighting::panel;
using windowtest::ProcessUntil;

// All tests share one window on the simulated keyboard through window_ from WindowSuite, and run
// quorvanectl against it.
class VocabularyAgreementTest : public windowtest::WindowSuite {
 protected:
  static void SetUpTestSuite() {
    WindowSuite::SetUpTestSuite();
    // This waits until the lighting panel's shown state has been read, so the lists and buttons
    // are filled before any test looks at them.
    ASSERT_TRUE(ProcessUntil([] { return window_->lightingPanel().shown().read; }));
  }
  // quorvanectl on the window's keyboard, folders and language.
  static testsupport::RunResult Ctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {testsupport::ProgramPath("quorvanectl")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(all, {"LC_ALL=en_US.UTF-8"});
  }
  static QComboBox* List(int id) {
    return static_cast<QComboBox*>(window_->lightingPanel().Control(id));
  }
  // Prefixing "\n" lets the first line match, and the trailing "\n" demands a whole line. For
  // example, text "a\nb\n" with line "a" searches "\na\nb\n" for "\na\n" and finds it.
  static bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
  }
};

TEST_F(VocabularyAgreementTest, EveryKeyButtonsCaptionIsTheNameTheCommandLineListsAndTakes) {
  const auto list = Ctl({"assign", "--list"});
  ASSERT_EQ(list.status, 0) << list.err;
  int keys = 0;
  for (const model::KeyButton& button : model::KeyButtons()) {
    // Codes from kFirstGKey upwards are skipped.
    if (button.code >= model::kFirstGKey) continue;
    const std::string caption = window_->Control(button.controlId)->toolTip().toStdString();
    SCOPED_TRACE(caption);
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(vocabulary::KeyNameOf(button.code), caption);
    EXPECT_EQ(vocabulary::FindKeyToAssign(caption).value, button.code);
    // The listing indents each name by two spaces and follows it with a space or the end of the
    // line. Both forms are accepted, so a name that is only a prefix of another does not match.
    EXPECT_TRUE(list.out.find("\n  " + caption + " ") != std::string::npos ||
                list.out.find("\n  " + caption + "\n") != std::string::npos);
    ++keys;
  }
  // More than 100 keys must have been checked, so an empty or short table cannot pass.
  EXPECT_GT(keys, 100);
}

TEST_F(VocabularyAgreementTest, TheEffectListIsTheCommandLinesEffectNames) {
  const lighting::LightingState& state = window_->lightingPanel().shown().state;
  QComboBox* effects = List(lp::kEffectList);
  ASSERT_GT(effects->count(), 10);
  const auto help = Ctl({"lighting", "set", "--help"});
  const auto info = Ctl({"info", "--json"});
  for (int position = 0; position < effects->count(); ++position) {
    const std::string item = effects->itemText(position).toStdString();
    // A list position is not assumed to equal an effect id. IdAt maps between them.
    const int id = state.index.IdAt(position);
    SCOPED_TRACE(item);
    EXPECT_EQ(vocabulary::EffectNameOf(id), item);
    EXPECT_EQ(vocabulary::FindEffect(item).value, id);
    char line[16];
    // %3d right-aligns the id in three columns: id 7 gives "    7  ", and the help must contain
    // the whole line "    7  " followed by the effect name.
    std::snprintf(line, sizeof line, "  %3d  ", id);
    EXPECT_TRUE(HasLine(help.out, line + item)) << help.out;
    EXPECT_NE(info.out.find("\"" + item + "\""), std::string::npos) << info.out;
  }
}

TEST_F(VocabularyAgreementTest, ThePollingRateButtonsAreTheRatesTheCommandLineTakesAndShows) {
  const auto shown = Ctl({"lighting"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // Rates run from 0 to kMaxReportRate inclusive and also index kReportRateButtons.
  for (int rate = 0; rate <= lighting::kMaxReportRate; ++rate) {
    auto* button = static_cast<skin::CPngButton*>(
        window_->lightingPanel().Control(lp::kReportRateButtons[static_cast<std::size_t>(rate)]));
    const std::string caption = button->toolTip().toStdString();
    SCOPED_TRACE(caption);
    EXPECT_EQ(button->accessibleName().toStdString(), caption);
    EXPECT_EQ(vocabulary::ReportRateOfHz(caption), rate);
    // Only the selected button can match the single "Polling rate:" line that quorvanectl prints.
    if (button->IsSelected()) {
      EXPECT_TRUE(HasLine(shown.out, "Polling rate: " + caption)) << shown.out;
    }
  }
}

TEST_F(VocabularyAgreementTest, TheLayoutListIsNumberedOneToTenByTheCommandLine) {
  QComboBox* layouts = List(lp::kLayoutList);
  ASSERT_EQ(layouts->count(), lighting::kUserLayouts);
  const auto listed = Ctl({"colours", "layout"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  for (int position = 0; position < layouts->count(); ++position) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d ", vocabulary::LayoutNumber(position));
    const std::string name = layouts->itemText(position).toStdString();
    // The current layout is marked "*" and the others " ". With a layout number of 3, "%2d " gives
    // " 3 ", so the expected line is "*  3 " followed by the name.
    EXPECT_TRUE(HasLine(listed.out, std::string(position == layouts->currentIndex() ? "*" : " ") +
                                        " " + number + name))
        << listed.out;
  }
}

}  // namespace
