// The on-screen keyboard button starts what the desktop has: stand-in
// programs on PATH show what was run.
#include "editors/on_screen_keyboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/sim_process.h"

namespace {

class OnScreenKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = getenv("PATH") != nullptr ? getenv("PATH") : "";
    savedDesktop_ = getenv("XDG_CURRENT_DESKTOP") != nullptr ? getenv("XDG_CURRENT_DESKTOP") : "";
    mkdir((folder_.path() + "/bin").c_str(), 0755);
    setenv("PATH", (folder_.path() + "/bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    setenv("XDG_CURRENT_DESKTOP", savedDesktop_.c_str(), 1);
  }
  // A program that writes its arguments to `log`.
  void Stub(const std::string& name) {
    const std::string path = folder_.path() + "/bin/" + name;
    std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> " << Log() << "\n";
    chmod(path.c_str(), 0755);
  }
  std::string Log() const { return folder_.path() + "/log"; }
  std::string Logged() const {
    // A started program runs on its own: wait for its line.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(Log());
      std::stringstream text;
      text << in.rdbuf();
      if (!text.str().empty()) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  testsupport::TempFolder folder_;
  std::string savedPath_;
  std::string savedDesktop_;
};

TEST_F(OnScreenKeyboardTest, OnboardFirstThenGnomesOwnThenNothing) {
  setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
  Stub("gsettings");
  EXPECT_TRUE(editors::StartOnScreenKeyboard());
  EXPECT_EQ(Logged(),
            "gsettings set org.gnome.desktop.a11y.applications screen-keyboard-enabled true\n");

  std::remove(Log().c_str());
  Stub("onboard");
  EXPECT_TRUE(editors::StartOnScreenKeyboard());
  EXPECT_EQ(Logged(), "onboard \n");

  // Another desktop without Onboard: nothing is started.
  std::remove(Log().c_str());
  std::remove((folder_.path() + "/bin/onboard").c_str());
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  EXPECT_FALSE(editors::StartOnScreenKeyboard());
  std::ifstream in(Log());
  EXPECT_FALSE(in.good());
}

}  // namespace
