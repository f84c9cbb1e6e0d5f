// The tray program on real display servers: under Xvfb a real X click at
// the skin's rectangle of a profile button switches the keyboard's profile;
// under a headless Wayland compositor the window arrives and /Kill closes
// the program. Skipped where xvfb-run, xdotool or weston are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "skin/skin_layout.h"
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

  testsupport::TempFolder folder;
  testsupport::SimProcess sim;
};

TEST_F(DisplayTest, ARealClickOnAProfileButtonUnderX11SwitchesTheKeyboard) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool";
  const skin::SkinRect button =
      skin::ReadSkinRect(std::string(QUORVANE_PROGRAM_DIR) + "/" + skin::kMainSkin,
                         skin::kButtonSection, "FUNC_PROFILE3");
  const int x = button.left + button.width / 2;
  const int y = button.top + button.height / 2;
  // The window opens on the keyboard's arrival; the click goes to the
  // button's place inside it, wherever the window is.
  const std::string script =
      "\"$QUORVANE\" & program=$!\n"
      "window=$(xdotool search --sync --onlyvisible --classname quorvane | head -n 1)\n"
      "sleep 1\n"
      "eval $(xdotool getwindowgeometry --shell \"$window\")\n"
      "xdotool mousemove $((X + " +
      std::to_string(x) + ")) $((Y + " + std::to_string(y) +
      ")) click 1\n"
      "for i in $(seq 100); do [ -f \"$DONE\" ] && break; sleep 0.1; done\n"
      "\"$QUORVANE\" --kill\n"
      "wait $program\n";
  std::vector<std::string> environment = Environment();
  environment.push_back("DONE=" + folder.path() + "/done");
  testsupport::RunningProgram run(
      {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1400x900x24", "/bin/sh", "-c", script},
      environment);
  EXPECT_TRUE(testsupport::WaitUntil([&] { return ActiveProfile() == "2"; }, 30));
  std::ofstream(folder.path() + "/done") << "1";
  const auto result = run.Wait();
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(DisplayTest, RealClicksOnTheLightingSwitchAndTheEffectListUnderX11ChangeTheEffect) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool";
  const std::string skinFile = std::string(QUORVANE_PROGRAM_DIR) + "/" + skin::kMainSkin;
  auto centre = [&](const char* key) {
    const skin::SkinRect rect = skin::ReadSkinRect(skinFile, skin::kButtonSection, key);
    return std::to_string(rect.left + rect.width / 2) + " " +
           std::to_string(rect.top + rect.height / 2);
  };
  // The switch shows the effect list; a click opens it, and the next entry
  // is chosen with the keyboard in the open list.
  const std::string script =
      "\"$QUORVANE\" & program=$!\n"
      "window=$(xdotool search --sync --onlyvisible --classname quorvane | head -n 1)\n"
      "sleep 1\n"
      "eval $(xdotool getwindowgeometry --shell \"$window\")\n"
      "click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }\n"
      "click " +
      centre("CONTROL_DengStaPic") +
      "\nsleep 1\n"
      "click " +
      centre("CONTROL_XGcombox") +
      "\nsleep 1\n"
      "xdotool key Down Return\n"
      "for i in $(seq 100); do [ -f \"$DONE\" ] && break; sleep 0.1; done\n"
      "\"$QUORVANE\" --kill\n"
      "wait $program\n";
  std::vector<std::string> environment = Environment();
  environment.push_back("DONE=" + folder.path() + "/done");
  testsupport::RunningProgram run(
      {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1400x900x24", "/bin/sh", "-c", script},
      environment);
  // Profile 1's effect, the first byte of the lighting area, goes from 1 to 2.
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] {
        const std::string dump = sim.Control("dump");
        const std::size_t at = dump.find("\"lighting\":\"");
        return at != std::string::npos && dump.substr(at + 12, 2) == "02";
      },
      30));
  std::ofstream(folder.path() + "/done") << "1";
  const auto result = run.Wait();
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
