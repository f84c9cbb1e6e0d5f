// The main window's controls and menu, driven as a user drives them: real X
// clicks at the skin's rectangles and real key strokes under Xvfb
// (xdotool), one program run for the whole table. Each row is an input and
// what it must do to the keyboard's bytes, to a file, or to the windows on
// the screen. Skipped where xvfb-run or xdotool is missing.
//
// The profile menu has no row: nothing a user can click or type opens it
// (its control is hidden and no other input leads to it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/config_store.h"
#include "model/key_codes.h"
#include "profiles/profile_file.h"
#include "skin/skin_layout.h"
#include "tests/app/keyboard_dump.h"
#include "tests/support/sim_process.h"

namespace {

bool Installed(const char* program) {
  return access((std::string("/usr/bin/") + program).c_str(), X_OK) == 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string SkinPath(const char* skinFile) {
  return std::string(QUORVANE_PROGRAM_DIR) + "/" + skinFile;
}

// A skinned window is as large as its mask picture (a BMP: width and height
// at bytes 18 and 22).
std::pair<int, int> SkinWindowSize(const char* skinFile) {
  const skin::ScreenImages screen = skin::ReadScreen(SkinPath(skinFile));
  const std::string bmp = ReadText(skin::SkinFolderOf(SkinPath(skinFile)) + "/" +
                                   (screen.mask.empty() ? screen.background : screen.mask));
  if (bmp.size() < 26) return {0, 0};
  auto number = [&bmp](std::size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bmp[at + i]);
    return std::abs(static_cast<int32_t>(value));
  };
  return {number(18), number(22)};
}

struct Window {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
  std::string name;
};

// The keyboard's bytes of one key position in a key map of the dump: three
// per position.
std::string KeyBytes(const std::string& map, std::size_t position) {
  return map.size() >= (position + 1) * 6 ? map.substr(position * 6, 6) : "";
}

// Key A's position in the key maps: where the keyboard's factory map has it.
std::size_t PositionOfA(const std::string& dump) {
  const std::string matrix = windowtest::Field(dump, "default_matrix");
  for (std::size_t position = 0; (position + 1) * 6 + 1 <= matrix.size(); ++position)
    if (matrix.substr(1 + position * 6, 6) == "020204") return position;
  return 0;
}

// Far more than any input takes to show its effect, even in a checked build.
constexpr double kPatience = 15;
constexpr int kScreenWidth = 1400;
constexpr int kScreenHeight = 900;
const model::KeySlot kSlotA = model::SlotOfCode(0x01E);

// Keys A of the first two profiles set to left and right Shift, in a file.
void WriteShiftProfile(const std::string& path) {
  model::ConfigStore store;
  std::lock_guard lock(store.mutex());
  profiles::CreateEmptyImage(store, "", 0, true);
  store.SetAction(0, kSlotA, 2, 0, 0x02A);
  store.SetAction(1, kSlotA, 2, 0, 0x036);
  ASSERT_EQ(profiles::SaveProfileFile(store, false, path), profiles::kProfileOk);
}

bool IsProfileFile(const std::string& path) {
  const std::string bytes = ReadText(path);
  model::ConfigStore store;
  std::lock_guard lock(store.mutex());
  return profiles::IsValidProfileHeader(
             std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) &&
         profiles::LoadProfileFile(store, path) == profiles::kProfileOk;
}

class DisplayControlsTest : public ::testing::Test {
 protected:
  using Step = std::function<void()>;
  struct Row {
    const char* input;
    std::vector<Step> steps;
    // What holds once the input has done its work.
    std::function<bool()> effect;
    // For an effect that is an absence: it must still hold a second later.
    bool lasting = false;
    // Puts the screen back for the next row (closes what the row opened).
    std::vector<Step> after = {};
  };

  DisplayControlsTest() : sim(Path("sim"), "kbd", Path("kbd.state")) {
    mkdir(Path("run").c_str(), 0700);
    mkdir(Path("bin").c_str(), 0700);
    // Help and the link are opened through xdg-open: this one notes what it
    // was given.
    std::ofstream(Path("bin/xdg-open"))
        << "#!/bin/sh\necho \"$@\" >> \"" << Path("opened") << "\"\n";
    chmod(Path("bin/xdg-open").c_str(), 0700);
  }

  void TearDown() override {
    if (program_) {
      if (!Exited()) Quorvane({"--kill"});
      const testsupport::RunResult ended = program_->Wait();
      if (HasFailure()) std::fprintf(stderr, "The program said:\n%s", ended.err.c_str());
    }
    if (display_) {
      std::ofstream(Path("display-done")) << "1";
      display_->Wait();
    }
  }

  std::string Path(const std::string& name) const { return folder.path() + "/" + name; }

  std::vector<std::string> Environment() const {
    return {
        "CORVIAL_SIM_DIR=" + Path("sim"),
        "XDG_DATA_HOME=" + Path("data"),
        "XDG_CONFIG_HOME=" + Path("config"),
        "XDG_RUNTIME_DIR=" + Path("run"),
        "LC_ALL=en_US.UTF-8",
        "QT_QPA_PLATFORM=xcb",
        "DISPLAY=" + display,
        "XAUTHORITY=" + authority,
        "PATH=" + Path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        "QUORVANE=" + testsupport::ProgramPath("quorvane"),
        "STATUS=" + Path("status")};
  }

  // An X server held open by xvfb-run until the test ends; its display and
  // authority file are read from what the shell inside writes. Without
  // -noreset the server resets each time its last client leaves and drops a
  // client that connects at that moment (the program, just after a check).
  bool StartDisplay() {
    display_ = std::make_unique<testsupport::RunningProgram>(
        std::vector<std::string>{"/usr/bin/xvfb-run", "-a", "-s",
                                 "-screen 0 " + std::to_string(kScreenWidth) + "x" +
                                     std::to_string(kScreenHeight) + "x24 -noreset",
                                 "/bin/sh", "-c",
                                 "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$OUT.new\"\n"
                                 "mv \"$OUT.new\" \"$OUT\"\n"
                                 "while [ ! -f \"$DONE\" ]; do sleep 0.1; done\n"},
        std::vector<std::string>{"OUT=" + Path("display"), "DONE=" + Path("display-done")});
    if (!testsupport::WaitUntil([&] { return !ReadText(Path("display")).empty(); }, 30))
      return false;
    std::istringstream lines(ReadText(Path("display")));
    std::getline(lines, display);
    std::getline(lines, authority);
    // Ours, and answering (a display number taken by another server at the
    // same moment would not be).
    const testsupport::RunResult size = Xdotool({"getdisplaygeometry"});
    return size.status == 0 &&
           size.out == std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) + "\n";
  }

  // The program, with its answers to the file choosers and questions given
  // ahead; its exit status goes to a file when it ends.
  void StartProgram(const std::string& fileAnswers, const std::string& messageAnswers) {
    std::vector<std::string> environment = Environment();
    environment.push_back("QUORVANE_FILE_ANSWERS=" + fileAnswers);
    environment.push_back("QUORVANE_MESSAGE_ANSWERS=" + messageAnswers);
    program_ = std::make_unique<testsupport::RunningProgram>(
        std::vector<std::string>{"/bin/sh", "-c", "\"$QUORVANE\"; echo $? > \"$STATUS\""},
        environment);
  }
  bool Exited() const { return !ReadText(Path("status")).empty(); }
  std::string ExitStatus() const { return ReadText(Path("status")); }

  testsupport::RunResult Quorvane(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {testsupport::ProgramPath("quorvane")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(command, Environment());
  }

  testsupport::RunResult Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(command, Environment());
  }
  // Key strokes, named as xdotool names them ("Down Down Return").
  void PressKeys(const std::string& keys) const {
    std::vector<std::string> arguments = {"key"};
    std::istringstream names(keys);
    for (std::string name; names >> name;) arguments.push_back(name);
    Xdotool(arguments);
  }

  // The program's visible windows.
  std::vector<Window> Windows() const {
    const testsupport::RunResult listed = testsupport::RunProgram(
        {"/bin/sh", "-c",
         "for w in $(xdotool search --onlyvisible --classname quorvane); do\n"
         "  eval $(xdotool getwindowgeometry --shell $w)\n"
         "  echo \"$w $X $Y $WIDTH $HEIGHT $(xdotool getwindowname $w)\"\n"
         "done\n"},
        Environment());
    std::vector<Window> windows;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      Window window;
      if (!(fields >> window.id >> window.x >> window.y >> window.width >> window.height)) continue;
      std::getline(fields >> std::ws, window.name);
      windows.push_back(window);
    }
    return windows;
  }

  // The visible window drawn from that skin, if any.
  std::optional<Window> SkinWindow(const char* skinFile) const {
    const auto [width, height] = SkinWindowSize(skinFile);
    for (const Window& window : Windows())
      if (window.width == width && window.height == height) return window;
    return std::nullopt;
  }
  std::optional<Window> NamedWindow(const std::string& name) const {
    for (const Window& window : Windows())
      if (window.name == name) return window;
    return std::nullopt;
  }
  Window WaitForSkinWindow(const char* skinFile) const {
    std::optional<Window> window;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return (window = SkinWindow(skinFile)).has_value(); },
                                       kPatience))
        << "no window of " << skinFile;
    return window.value_or(Window{});
  }

  // The screen rectangle of a control of a skinned window.
  static skin::SkinRect OnScreen(const Window& window, const char* skinFile, const char* key) {
    skin::SkinRect rect = skin::ReadSkinRect(SkinPath(skinFile), skin::kButtonSection, key);
    rect.left += window.x;
    rect.top += window.y;
    return rect;
  }

  void ClickAt(int x, int y) const {
    Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
  }

  // The inputs of the rows.
  Step Click(const char* skinFile, std::string key) {
    return [this, skinFile, key] {
      const Window window = WaitForSkinWindow(skinFile);
      const skin::SkinRect rect = OnScreen(window, skinFile, key.c_str());
      ClickAt(rect.left + rect.width / 2, rect.top + rect.height / 2);
    };
  }
  // No window manager runs under Xvfb: a window typed into is given the
  // focus here, as a window manager gives it to a window that opens.
  void Focus(const Window& window) const { Xdotool({"windowfocus", "--sync", window.id}); }
  // Real key strokes into the window of that skin.
  Step Type(const char* skinFile, const std::string& keys) {
    return [this, skinFile, keys] {
      Focus(WaitForSkinWindow(skinFile));
      PressKeys(keys);
    };
  }
  Step Keys(const std::string& keys) {
    return [this, keys] { PressKeys(keys); };
  }
  // Escape typed into a window (the About box, the update dialog).
  Step Escape(std::function<std::optional<Window>()> find) {
    return [this, find] {
      std::optional<Window> window;
      testsupport::WaitUntil([&] { return (window = find()).has_value(); }, kPatience);
      if (!window) return;
      Focus(*window);
      PressKeys("Escape");
    };
  }
  // A click that pops up a menu or a list: done once it is on the screen.
  Step Popup(Step click) {
    return [this, click] {
      std::vector<std::string> before;
      for (const Window& window : Windows()) before.push_back(window.id);
      click();
      popup_.reset();
      EXPECT_TRUE(testsupport::WaitUntil(
          [&] {
            for (const Window& window : Windows())
              if (std::find(before.begin(), before.end(), window.id) == before.end())
                popup_ = window;
            return popup_.has_value();
          },
          kPatience))
          << "nothing popped up";
    };
  }
  Step OpenMainMenu() { return Popup(Click(skin::kMainSkin, "CONTROL_MENU")); }
  // A click on an entry of the open main menu: Restore, Backup, Undo last
  // write, Update firmware above its separator, About and Exit below. Its rows are equally
  // tall and the separator is thinner than a row, so an entry's centre is
  // found from the menu's height, from its top or from its bottom.
  Step ChooseFromMainMenu(int entry) {
    return [this, entry] {
      ASSERT_TRUE(popup_.has_value());
      const double row = popup_->height / 6.5;
      const double fromTop = entry < 4 ? row * (entry + 0.5) : popup_->height - row * (6.5 - entry);
      ClickAt(popup_->x + popup_->width / 2, popup_->y + static_cast<int>(fromTop));
    };
  }
  // A later start opens the window again (there is no tray under Xvfb).
  Step StartAgain() {
    return [this] {
      EXPECT_EQ(Quorvane({}).status, 0);
      WaitForSkinWindow(skin::kMainSkin);
    };
  }

  // What the rows check.
  std::string Dump() const { return sim.Control("dump"); }
  std::string ActiveProfile() const { return windowtest::Field(Dump(), "active_profile"); }
  std::string KeyMap(std::size_t profile) const {
    const std::vector<std::string> maps = windowtest::Strings(Dump(), "keymaps");
    return profile < maps.size() ? maps[profile] : "";
  }
  std::string KeyA(std::size_t profile) const { return KeyBytes(KeyMap(profile), positionOfA_); }
  bool MainWindowShown() const { return SkinWindow(skin::kMainSkin).has_value(); }

  // For a row that fails: what the keyboard and the screen show.
  std::string State() const {
    std::string state = "active profile " + ActiveProfile() + ", A: " + KeyA(0) + " " + KeyA(1) +
                        " " + KeyA(2) + "; windows:";
    for (const Window& window : Windows())
      state += " [" + window.name + " " + std::to_string(window.width) + "x" +
               std::to_string(window.height) + " at " + std::to_string(window.x) + "," +
               std::to_string(window.y) + "]";
    return state;
  }

  testsupport::TempFolder folder;
  testsupport::SimProcess sim;
  std::string display;
  std::string authority;
  std::unique_ptr<testsupport::RunningProgram> display_;
  std::unique_ptr<testsupport::RunningProgram> program_;
  std::optional<Window> popup_;
  std::size_t positionOfA_ = 0;
};

TEST_F(DisplayControlsTest, TheMainWindowsControlsAndMenuWorkByRealInputUnderX11) {
  if (!Installed("xvfb-run") || !Installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool";
  ASSERT_TRUE(StartDisplay());
  WriteShiftProfile(Path("shift.fwc"));
  // The file choosers are asked in the order of the rows below.
  StartProgram(
      Path("backup-clicked.fwc") + ":" + Path("backup-typed.fwc") + ":" + Path("shift.fwc"), "yes");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return MainWindowShown(); }, 30));
  const std::vector<std::string> factoryMaps = windowtest::Strings(Dump(), "keymaps");
  ASSERT_EQ(factoryMaps.size(), 3u);
  positionOfA_ = PositionOfA(Dump());
  ASSERT_EQ(KeyA(0), "020204") << "A, as the keyboard holds it";
  ASSERT_EQ(ActiveProfile(), "0");
  // Profile 1's effect: the first byte of the lighting area.
  auto effectIs = [&](int value) {
    const std::string lighting = windowtest::Field(Dump(), "lighting");
    return lighting.size() > 3 && std::stoi(lighting.substr(1, 2), nullptr, 16) == value;
  };
  ASSERT_TRUE(effectIs(1));

  const std::string aboutTitle = skin::CIniFile(std::string(QUORVANE_PROGRAM_DIR) + "/Lang0409.ini")
                                     .Read("TEXT", "LANG_ABOUT_TITLE")
                                     .value_or("?");
  const char* main = skin::kMainSkin;
  const char* keyDialog = skin::kCompositeSkin;
  const std::string keyA = skin::KeyButtonSkinKey(kSlotA);
  auto keyDialogBesideA = [&] {
    const std::optional<Window> mainWindow = SkinWindow(main);
    const std::optional<Window> dialog = SkinWindow(keyDialog);
    if (!mainWindow || !dialog) return false;
    const skin::SkinRect a = OnScreen(*mainWindow, main, keyA.c_str());
    // A corner of the dialog at a corner of the key, outside it.
    return (dialog->x == a.left + a.width || dialog->x + dialog->width == a.left) &&
           (dialog->y == a.top + a.height || dialog->y + dialog->height == a.top);
  };

  // The A keys of profiles 1 and 2 before the Restore, for the Undo after it.
  std::pair<std::string, std::string> beforeRestore;
  const std::vector<Row> rows = {
      {"the lighting switch, then Down and Return in the effect list",
       {Click(main, "CONTROL_DengStaPic"), Popup(Click(main, "CONTROL_XGcombox")),
        Keys("Down Return")},
       [&] { return effectIs(2); }},
      {"profile button 2", {Click(main, "FUNC_PROFILE2")}, [&] { return ActiveProfile() == "1"; }},
      {"profile button 3", {Click(main, "FUNC_PROFILE3")}, [&] { return ActiveProfile() == "2"; }},
      {"profile button 1", {Click(main, "FUNC_PROFILE1")}, [&] { return ActiveProfile() == "0"; }},
      {"a click on key A", {Click(main, keyA)}, keyDialogBesideA},
      // The single-key page takes the key typed; its OK puts it in the
      // window's edits, which the main window's buttons write or drop. A key
      // on the keyboard: 02 02 and its usage (B 05, C 06).
      {"B typed into the key dialog, its OK, then Apply",
       {Type(keyDialog, "b"), Click(keyDialog, "CONTROL_OK"), Click(main, "CONTROL2_APPLY")},
       [&] { return KeyA(0) == "020205" && MainWindowShown(); }},
      {"key A, C typed, the dialog's OK, then OK",
       {Click(main, keyA), Type(keyDialog, "c"), Click(keyDialog, "CONTROL_OK"),
        Click(main, "CONTROL_OK")},
       [&] { return KeyA(0) == "020206" && !MainWindowShown(); }},
      {"key A, D typed, the dialog's OK, then Cancel",
       {StartAgain(), Click(main, keyA), Type(keyDialog, "d"), Click(keyDialog, "CONTROL_OK"),
        Click(main, "CONTROL_CANCEL")},
       [&] { return KeyA(0) == "020206" && !MainWindowShown(); },
       true},
      {"Defaults, and yes to its question",
       {StartAgain(), Click(main, "FUNC_DEFAULT")},
       [&] { return KeyMap(0) == factoryMaps[0]; }},
      {"the macro button",
       {Click(main, "FUNC_MACRO")},
       [&] {
         // The macro editor opens in the middle of the screen.
         const std::optional<Window> dialog = SkinWindow(keyDialog);
         return dialog && dialog->x * 2 + dialog->width == kScreenWidth &&
                dialog->y * 2 + dialog->height == kScreenHeight;
       },
       false,
       {Click(keyDialog, "CONTROL_CANCEL")}},
      {"the help button",
       {Click(main, "CONTROL_HELP")},
       [&] {
         return ReadText(Path("opened")) ==
                "file://" + std::string(QUORVANE_PROGRAM_DIR) + "/Help/index.html\n";
       }},
      {"the link",
       {Click(main, "VELMAR_LINK")},
       [&] {
         const std::string opened = ReadText(Path("opened"));
         const std::string link = skin::ReadScreen(SkinPath(main)).link + "\n";
         return opened.size() > link.size() && opened.ends_with(link);
       }},
      {"the profile manager button",
       {Click(main, "FUNC_PROFILES")},
       [&] { return SkinWindow(skin::kProfileSkin).has_value(); },
       false,
       {Click(skin::kProfileSkin, "CONTROL_CANCEL")}},
      {"Backup clicked in the main menu",
       {OpenMainMenu(), ChooseFromMainMenu(1)},
       [&] { return IsProfileFile(Path("backup-clicked.fwc")); }},
      {"Backup chosen in the main menu with Down, Down and Return",
       {OpenMainMenu(), Keys("Down Down Return")},
       [&] { return IsProfileFile(Path("backup-typed.fwc")); }},
      {"Restore clicked in the main menu",
       {[&] {
          beforeRestore = {KeyA(0), KeyA(1)};
        },
        OpenMainMenu(), ChooseFromMainMenu(0)},
       // The file's A keys: left Shift in profile 1, right Shift in 2 (02 01
       // and the modifier's bit).
       [&] { return KeyA(0) == "020102" && KeyA(1) == "020120"; }},
      // The Restore was backed up first: Undo writes back what it replaced.
      {"Undo last write clicked in the main menu",
       {OpenMainMenu(), ChooseFromMainMenu(2)},
       [&] { return std::pair(KeyA(0), KeyA(1)) == beforeRestore; }},
      {"Update firmware clicked in the main menu",
       {OpenMainMenu(), ChooseFromMainMenu(3)},
       [&] { return SkinWindow(skin::kUpdateSkin).has_value(); },
       false,
       {Escape([&] { return SkinWindow(skin::kUpdateSkin); })}},
      // Its buttons take real clicks too: they are made before it is shown.
      {"Update firmware, then Cancel clicked in its dialog",
       {OpenMainMenu(), ChooseFromMainMenu(3), Click(skin::kUpdateSkin, "CONTROL_CUPButton")},
       [&] { return !SkinWindow(skin::kUpdateSkin).has_value(); }},
      {"About clicked in the main menu",
       {OpenMainMenu(), ChooseFromMainMenu(5)},
       [&] { return NamedWindow(aboutTitle).has_value(); },
       false,
       {Escape([&] { return NamedWindow(aboutTitle); })}},
      {"Exit clicked in the main menu",
       {OpenMainMenu(), ChooseFromMainMenu(6)},
       [&] { return ExitStatus() == "0\n"; }},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    ASSERT_FALSE(Exited()) << "the program ended before: " << row.input;
    for (const Step& step : row.steps) step();
    bool done = testsupport::WaitUntil(row.effect, kPatience);
    if (done && row.lasting) done = !testsupport::WaitUntil([&] { return !row.effect(); }, 1);
    EXPECT_TRUE(done) << row.input << ": " << State();
    for (const Step& step : row.after) step();
  }

  ASSERT_TRUE(Exited());
  const std::string err = program_->Wait().err;
  // The choosers were asked for: two backups and a restore.
  EXPECT_NE(err.find("quorvane: file: save " + Path("data")), std::string::npos) << err;
  EXPECT_NE(err.find("quorvane: file: open " + Path("data")), std::string::npos) << err;
}

}  // namespace
