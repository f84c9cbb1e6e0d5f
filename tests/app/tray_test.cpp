// The tray icon driven as desktops drive it, on a private session bus and
// Xvfb: an XEmbed tray (trayer) clicked for real with xdotool, and a
// StatusNotifierItem host of our own that calls the icon and its exported
// menu. Open and a click on the icon show the window, About the About box,
// and Exit after a window was open ends the program cleanly. Skipped where
// the tools are missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/sim_process.h"

namespace {

bool Installed(const char* program) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Shell helpers for the steps. `windows` lists the program's visible
// windows on one line; `new_window "ids"` waits for one not among them and
// prints it; `ended` waits for the program to end and returns its status.
constexpr const char* kHelpers = R"sh(
trap 'kill $tray $watcher $program 2>/dev/null' EXIT
windows() { echo $(xdotool search --onlyvisible --classname quorvane 2>/dev/null); }
new_window() {
  for i in $(seq 600); do
    for w in $(windows); do
      case " $1 " in *" $w "*) ;; *) echo "$w"; return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}
ended() {
  for i in $(seq 600); do
    case "$(cut -d' ' -f3 /proc/$program/stat 2>/dev/null)" in
      Z|"") wait $program; return $? ;;
    esac
    sleep 0.1
  done
  kill -KILL $program; wait $program; return 124
}
)sh";

// trayer, started and shown.
constexpr const char* kTrayer = R"sh(
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 & tray=$!
for i in $(seq 100); do
  xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1
)sh";

// The program in the tray: the icon's window in $icon, and `choose N`, a
// right click on the icon and a click on the N-th of the three entries of
// the menu that opens (its window in $menu), placed from the menu's own
// geometry.
constexpr const char* kIconInTray = R"sh(
icon=$(new_window "") || { echo "no icon"; exit 1; }
sleep 1
click_icon() {
  eval $(xdotool getwindowgeometry --shell $icon)
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$@"
}
choose() {
  before=$(windows)
  click_icon 3
  menu=$(new_window "$before") || { echo "no menu"; return 1; }
  sleep 0.5
  eval $(xdotool getwindowgeometry --shell $menu)
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * (2 * $1 - 1) / 6)) click 1
}
)sh";

constexpr const char* kStartProgram = R"sh(
"$QUORVANE" --start & program=$!
)sh";

// Under trayer, started first.
const std::string kXEmbedTray = std::string(kTrayer) + kStartProgram + kIconInTray;

// A watcher of our own owns the host's name before the program starts.
constexpr const char* kNotifierHost = R"sh(
"$SNI_HOST" watch >/dev/null & watcher=$!
"$SNI_HOST" wait || exit 1
"$QUORVANE" --start & program=$!
)sh";

class TrayTest : public ::testing::Test {
 protected:
  TrayTest() : sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state") {
    mkdir((folder.path() + "/run").c_str(), 0700);
  }

  static bool ToolsInstalled() {
    return Installed("xvfb-run") && Installed("xdotool") && Installed("dbus-run-session");
  }

  // `script` after the helpers, under a session bus and an X server of its
  // own; what it printed, and its exit status.
  testsupport::RunResult Run(const std::string& script) const {
    return testsupport::RunProgram(
        {"/usr/bin/dbus-run-session", "--", "/usr/bin/xvfb-run", "-a", "-s",
         "-screen 0 1400x900x24", "/bin/sh", "-c", std::string(kHelpers) + script},
        {"CORVIAL_SIM_DIR=" + folder.path() + "/sim", "XDG_DATA_HOME=" + folder.path() + "/data",
         "XDG_CONFIG_HOME=" + folder.path() + "/config",
         "XDG_RUNTIME_DIR=" + folder.path() + "/run", "LC_ALL=en_US.UTF-8", "QT_QPA_PLATFORM=xcb",
         "QUORVANE=" + testsupport::ProgramPath("quorvane"),
         std::string("SNI_HOST=") + QUORVANE_SNI_HOST});
  }

  // The program ended by itself with status 0, its heap intact.
  static void ExpectCleanEnd(const testsupport::RunResult& result) {
    EXPECT_NE(result.out.find("ended 0\n"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.err.find("malloc"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Abort"), std::string::npos) << result.err;
  }

  testsupport::TempFolder folder;
  testsupport::SimProcess sim;
};

TEST_F(TrayTest, TheXEmbedTrayMenusOpenAboutAndExitWorkByRealClicks) {
  if (!ToolsInstalled() || !Installed("trayer")) GTEST_SKIP() << "xvfb-run, xdotool or trayer";
  const auto result = Run(kXEmbedTray + R"sh(
choose 1
main=$(new_window "$icon $menu") && echo "window open"
choose 2
about=$(new_window "$icon $menu $main") && echo "about open: $(xdotool getwindowname $about)"
choose 3
ended; echo "ended $?"
)sh");
  EXPECT_NE(result.out.find("window open\n"), std::string::npos) << result.out << result.err;
  EXPECT_NE(result.out.find("about open: About Quorvane\n"), std::string::npos) << result.out;
  ExpectCleanEnd(result);
}

TEST_F(TrayTest, ADoubleClickOnTheXEmbedIconOpensTheWindowAndExitStillEndsCleanly) {
  if (!ToolsInstalled() || !Installed("trayer")) GTEST_SKIP() << "xvfb-run, xdotool or trayer";
  const auto result = Run(kXEmbedTray + R"sh(
click_icon --repeat 2 --delay 100 1
main=$(new_window "$icon") && echo "window open"
choose 3
ended; echo "ended $?"
)sh");
  EXPECT_NE(result.out.find("window open\n"), std::string::npos) << result.out << result.err;
  ExpectCleanEnd(result);
}

TEST_F(TrayTest, ATrayThatStartsAfterTheProgramShowsItsIcon) {
  if (!ToolsInstalled() || !Installed("trayer")) GTEST_SKIP() << "xvfb-run, xdotool or trayer";
  // As at a login where the panel comes up after the program.
  const auto result = Run(std::string(kStartProgram) + "sleep 2\n" + kTrayer + kIconInTray + R"sh(
choose 3
ended; echo "ended $?"
)sh");
  ExpectCleanEnd(result);
}

// The host's menu: About (the About box opens), then Exit.
constexpr const char* kAboutThenExit = R"sh(
"$SNI_HOST" click 2 && about=$(new_window "$main") &&
  echo "about open: $(xdotool getwindowname $about)"
"$SNI_HOST" click 3
ended; echo "ended $?"
)sh";

TEST_F(TrayTest, AStatusNotifierHostActivatesTheIconAndClicksAboutAndExitInItsMenu) {
  if (!ToolsInstalled()) GTEST_SKIP() << "xvfb-run, xdotool or dbus-run-session";
  const auto result = Run(std::string(kNotifierHost) + R"sh(
"$SNI_HOST" activate && main=$(new_window "") && echo "window open"
)sh" + kAboutThenExit);
  EXPECT_NE(result.out.find("window open\n"), std::string::npos) << result.out << result.err;
  EXPECT_NE(result.out.find("clicked About\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("about open: About Quorvane\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("clicked Exit\n"), std::string::npos) << result.out;
  ExpectCleanEnd(result);
}

TEST_F(TrayTest, AfterTheHostRestartsTheNewIconsMenuWorks) {
  if (!ToolsInstalled()) GTEST_SKIP() << "xvfb-run, xdotool or dbus-run-session";
  // The icon and its menu are made anew for the new host, with the window
  // open meanwhile.
  const auto result = Run(std::string(kNotifierHost) + R"sh(
"$SNI_HOST" activate && main=$(new_window "") && echo "window open"
kill $watcher; wait $watcher
"$SNI_HOST" watch >/dev/null & watcher=$!
"$SNI_HOST" wait
sleep 1
)sh" + kAboutThenExit);
  EXPECT_NE(result.out.find("window open\n"), std::string::npos) << result.out << result.err;
  EXPECT_NE(result.out.find("about open: About Quorvane\n"), std::string::npos) << result.out;
  ExpectCleanEnd(result);
}

}  // namespace
