// The tray program on real display servers: under Xvfb real X clicks at the
// skin's rectangles switch the keyboard's profile and its effect, and a
// macro recorded from real X key strokes reaches the keyboard; under a
// headless Wayland compositor the window arrives and /Kill closes the
// program. Skipped where xvfb-run, xdotool or weston are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "model/key_table.h"
#include "skin/skin_layout.h"
#include "tests/app/keyboard_dump.h"
#include "tests/support/sim_process.h"

namespace {

bool Installed(const char* program) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
  return false;
}

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() : sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state") {
    mkdir((folder.path() + "/run").c_str(), 0700);
  }
  std::vector<std::string> Environment() const {
    return {"CORVIAL_SIM_DIR=" + folder.path() + "/sim",
            "XDG_DATA_HOME=" + folder.path() + "/data",
            "XDG_CONFIG_HOME=" + folder.path() + "/config",
            "XDG_RUNTIME_DIR=" + folder.path() + "/run",
            "LC_ALL=en_US.UTF-8",
            "QUORVANE=" + testsupport::ProgramPath("quorvane")};
  }
  std::string ActiveProfile() const {
    const std::string dump = sim.Control("dump");
    const std::size_t at = dump.find("\"active_profile\":");
    return at == std::string::npos ? "" : dump.substr(at + 17, 1);
  }

  // The centre of a control of a skin, as "x y" inside its window.
  static std::string Centre(const char* skinFile, const char* key) {
    const skin::SkinRect rect = skin::ReadSkinRect(
        std::string(QUORVANE_PROGRAM_DIR) + "/" + skinFile, skin::kButtonSection, key);
    return std::to_string(rect.left + rect.width / 2) + " " +
           std::to_string(rect.top + rect.height / 2);
  }

  // The program under xvfb-run: once its window has arrived, `steps` run
  // with $window, its geometry in $X $Y and click X Y inside it; then the
  // program waits for Finish and is told to quit.
  class X11Session {
   public:
    X11Session(const DisplayTest& test, const std::string& steps)
        : done_(test.folder.path() + "/done"),
          run_({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1400x900x24 -noreset", "/bin/sh", "-c",
                "\"$QUORVANE\" & program=$!\n"
                "window=$(xdotool search --sync --onlyvisible --classname quorvane | head -n 1)\n"
                "sleep 1\n"
                "eval $(xdotool getwindowgeometry --shell \"$window\")\n"
                "click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }\n" +
                    steps +
                    "for i in $(seq 100); do [ -f \"$DONE\" ] && break; sleep 0.1; done\n"
                    "\"$QUORVANE\" --kill\n"
                    "wait $program\n"},
               Environment(test, done_)) {}
    testsupport::RunResult Finish() {
      std::ofstream(done_) << "1";
      return run_.Wait();
    }

   private:
    static std::vector<std::string> Environment(const DisplayTest& test, const std::string& done) {
      std::vector<std::string> environment = test.Environment();
      environment.push_back("DONE=" + done);
      environment.push_back("QT_QPA_PLATFORM=xcb");
      return environment;
    }
    std::string done_;
    testsupport::RunningProgram run_;
  };

  testsupport::TempFolder folder;
  testsupport::SimProcess sim;
};

TEST_F(DisplayTest, ARealClickOnAProfileButtonUnderX11SwitchesTheKeyboard) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool";
  // The window opens on the keyboard's arrival; the click goes to the
  // button's place inside it, wherever the window is.
  X11Session session(*this, "click " + Centre(skin::kMainSkin, "FUNC_PROFILE3") + "\n");
  EXPECT_TRUE(testsupport::WaitUntil([&] { return ActiveProfile() == "2"; }, 30));
  const auto result = session.Finish();
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(DisplayTest, RealClicksOnTheLightingSwitchAndTheEffectListUnderX11ChangeTheEffect) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool";
  // The switch shows the effect list; a click opens it, and the next entry
  // is chosen with the keyboard in the open list.
  X11Session session(*this, "click " + Centre(skin::kMainSkin, "CONTROL_DengStaPic") +
                                "\nsleep 1\n"
                                "click " +
                                Centre(skin::kMainSkin, "CONTROL_XGcombox") +
                                "\nsleep 1\n"
                                "xdotool key Down Return\n");
  // Profile 1's effect, the first byte of the lighting area, goes from 1 to 2.
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        const std::string dump = sim.Control("dump");
        const std::size_t at = dump.find("\"lighting\":\"");
        return at != std::string::npos && dump.substr(at + 12, 2) == "02";
      },
      30));
  const auto result = session.Finish();
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(DisplayTest, AMacroOfRealKeysRecordedUnderX11ReachesTheKeyboard) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool";
  const std::string keyA = skin::KeyButtonSkinKey(model::SlotOfCode(0x01E));
  // A click on A opens the key assignment dialog beside it: its macro page,
  // a new macro, recording of right Ctrl, keypad Enter and Down typed on
  // the X server, stop, OK, then the main window's Apply.
  // Each step a click in the dialog, or real keys, and a second to settle.
  std::string steps;
  for (const char* step : {"CONTROL_MACRO", "FUNC_MACRO_ADD", "FUNC_MACRO_RECORD", "keys",
                           "FUNC_MACRO_RECORD", "CONTROL_OK"}) {
    steps += std::string(step) == "keys" ? "xdotool key Control_R KP_Enter Down\n"
                                         : "click " + Centre(skin::kCompositeSkin, step) + "\n";
    steps += "sleep 1\n";
  }
  X11Session session(*this,
                     "click " + Centre(skin::kMainSkin, keyA.c_str()) +
                         "\n"
                         "dialog=\n"
                         "for i in $(seq 50); do\n"
                         "  for w in $(xdotool search --onlyvisible --classname quorvane); do\n"
                         "    [ \"$w\" != \"$window\" ] && dialog=$w\n"
                         "  done\n"
                         "  [ -n \"$dialog\" ] && break; sleep 0.1\n"
                         "done\n"
                         "sleep 1\n"
                         "eval $(xdotool getwindowgeometry --shell \"$dialog\")\n" +
                         steps +
                         "eval $(xdotool getwindowgeometry --shell \"$window\")\n"
                         "click " +
                         Centre(skin::kMainSkin, "CONTROL2_APPLY") + "\n");
  // The last macro on the keyboard: press and release of each key, in
  // order, and A plays it.
  const std::vector<std::pair<model::KeyCode, int>> expected = {{0x11D, 0}, {0x11D, 1}, {0x11C, 0},
                                                                {0x11C, 1}, {0x150, 0}, {0x150, 1}};
  std::vector<std::pair<model::KeyCode, int>> recorded;
  std::string mapA;
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        const std::string dump = sim.Control("dump");
        const model::MacroList macros = windowtest::KeyboardMacros(dump);
        recorded.clear();
        // xdotool holds left Ctrl around a typed Control_R: that is a real
        // key stroke on the X server too, and recorded as left Ctrl.
        if (!macros.empty())
          for (const model::MacroAction& action : macros.back().Actions())
            if (action.code != 0x01D) recorded.emplace_back(action.code, action.release);
        const std::vector<std::string> maps = windowtest::Strings(dump, "keymaps");
        mapA = maps.empty() ? "" : maps[0];
        return recorded == expected;
      },
      30));
  EXPECT_EQ(recorded, expected);
  EXPECT_NE(mapA.find("0501"), std::string::npos) << "a key plays the macro";
  const auto result = session.Finish();
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(DisplayTest, UnderWaylandTheWindowArrivesAndKillClosesTheProgram) {
  if (!Installed("weston")) GTEST_SKIP() << "weston";
  testsupport::RunningProgram weston({"/usr/bin/weston", "--backend=headless-backend.so",
                                      "--socket=wayland-quorvane", "--idle-time=0"},
                                     Environment());
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    struct stat info;
    return stat((folder.path() + "/run/wayland-quorvane").c_str(), &info) == 0;
  }));
  std::vector<std::string> environment = Environment();
  environment.push_back("WAYLAND_DISPLAY=wayland-quorvane");
  environment.push_back("QT_QPA_PLATFORM=wayland");
  // Under AddressSanitizer a program on Wayland now and then reports 128
  // bytes allocated by a library that is unloaded before it ends, so nothing
  // names it or can suppress it: leak checking is off for the Wayland runs
  // alone (the X11 and offscreen runs keep it).
  environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  const std::string picture = folder.path() + "/window.png";
  // The window arrives: it is drawn and saved once the keyboard is read.
  const auto shown = testsupport::RunProgram(
      {testsupport::ProgramPath("quorvane"), "--screenshot", picture}, environment);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, picture + "\n");
  struct stat info;
  EXPECT_EQ(stat(picture.c_str(), &info), 0);

  testsupport::RunningProgram program({testsupport::ProgramPath("quorvane")}, environment);
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    return stat((folder.path() + "/run/quorvane/PX42T07B-1_M710LTX_204-Q.socket").c_str(), &info) ==
           0;
  }));
  const auto kill =
      testsupport::RunProgram({testsupport::ProgramPath("quorvane"), "/Kill"}, environment);
  EXPECT_EQ(kill.status, 0) << kill.err;
  const auto ended = program.Wait();
  EXPECT_EQ(ended.status, 0) << ended.err;
  weston.Signal(SIGTERM);
  weston.Wait();
}

}  // namespace
