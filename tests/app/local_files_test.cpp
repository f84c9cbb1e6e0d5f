// The real main window against a real simulated keyboard, with the files of
// its profile folder damaged as a user (or a full disk, or another program)
// might leave them: nothing from a file that fails its check reaches the
// keyboard, and the window says so. Checked on the keyboard's bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/main_window.h"
#include "model/profile_image.h"
#include "platform/file_io.h"
#include "profiles/profile_file.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"
#include "skin/message_box.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/profiles/profile_bytes.h"

namespace {

using windowtest::Field;
using windowtest::ProcessUntil;
namespace fs = std::filesystem;

class LocalFilesTest : public windowtest::WindowSuite {
 protected:
  void SetUp() override {
    skin::SetMessageSeam([this](const QString& text, const QString&, QMessageBox::StandardButtons) {
      told_.push_back(text.toStdString());
      return answer_;
    });
  }
  void TearDown() override { skin::SetMessageSeam({}); }

  static std::string Dump() { return sim_->Control("dump"); }
  static std::string ProfileFolder() { return folder_->path() + "/data/M710LTX_204-Q"; }
  static std::string WorkingFile() { return ProfileFolder() + "/$Profile0"; }
  static std::string UserFile() { return ProfileFolder() + "/UserDengColor_0.userd"; }
  static std::vector<std::string> KeyMaps() { return windowtest::Strings(Dump(), "keymaps"); }
  static std::string KeyColours() { return windowtest::Strings(Dump(), "key_colours").at(0); }
  static void Idle() {
    ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }, 30));
  }
  static std::string Text(const char* key, const std::string& path) {
    return settings::FormatWithString(settings::Text(key), path);
  }
  static void MakeActive(int slot) {
    window_->Control(app::kFirstProfileButton + slot)->click();
    ASSERT_TRUE(ProcessUntil(
        [slot] { return Field(Dump(), "active_profile") == std::to_string(slot); }, 30));
    Idle();
  }
  // Profile 1's key colours on the keyboard set to `hex` (126 times).
  static void SetKeyColours(const std::string& hex) {
    std::ifstream in(folder_->path() + "/kbd.state");
    std::stringstream state;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("colours0 ", 0) == 0) {
        line = "colours0 ";
        for (int key = 0; key < 126; ++key) line += hex;
      }
      state << line << "\n";
    }
    const std::string path = folder_->path() + "/marked.state";
    std::ofstream(path) << state.str();
    ASSERT_EQ(sim_->Control("load " + path), "");
  }

  std::vector<std::string> told_;
  QMessageBox::StandardButton answer_ = QMessageBox::Ok;
};

// A working file that is cut short, emptied, missing or a FIFO is not
// loaded when a profile switch drops unapplied edits: the keyboard is read
// again, the window says why, and the next Apply writes only the edit made
// after it, every macro kept.
TEST_F(LocalFilesTest, ABadWorkingFileIsNeverLoadedTheKeyboardIsReadAgainAndItIsSaid) {
  // Two macros on the keyboard, from a profile file restored.
  {
    model::ConfigStore store;
    std::lock_guard lock(store.mutex());
    profiles::CreateEmptyImage(store, "", 0, true);
    store.ReplaceMacros({profiletest::Macro(1, u"Copy"), profiletest::Macro(2, u"Paste")});
    ASSERT_EQ(profiles::SaveProfileFile(store, false, folder_->path() + "/macros.fwc"),
              profiles::kProfileOk);
  }
  answer_ = QMessageBox::Ok;
  window_->Restore(folder_->path() + "/macros.fwc");
  Idle();
  ASSERT_EQ(windowtest::KeyboardMacros(Dump()).size(), 2u);
  MakeActive(0);

  const struct {
    const char* name;
    std::function<void(const std::string&)> damage;
  } cases[] = {
      {"intact", [](const std::string&) {}},
      {"cut to 20 KB", [](const std::string& path) { fs::resize_file(path, 20000); }},
      {"emptied", [](const std::string& path) { fs::resize_file(path, 0); }},
      {"missing", [](const std::string& path) { fs::remove(path); }},
      {"a FIFO",
       [](const std::string& path) {
         fs::remove(path);
         mkfifo(path.c_str(), 0600);
       }},
  };
  const int positionS = 27;  // in the keyboard's key maps
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int from = std::stoi(Field(Dump(), "active_profile"));
    const int to = 1 - from;
    const std::vector<std::string> maps = KeyMaps();
    const std::string macros = Field(Dump(), "macro_area");
    c.damage(WorkingFile());

    // An edit dropped at a profile switch: the store goes back to the file.
    told_.clear();
    {
      std::lock_guard lock(window_->store().mutex());
      window_->store().SetAction(from, 0x1E, model::kActionDisabled, 0, 0);
    }
    window_->session().SetApplyPending(true);
    answer_ = QMessageBox::No;
    window_->Control(app::kFirstProfileButton + to)->click();
    ASSERT_TRUE(
        ProcessUntil([to] { return Field(Dump(), "active_profile") == std::to_string(to); }, 30));
    Idle();
    std::vector<std::string> expected = {settings::Text("PROFILE_SELECT_PROMPT")};
    if (std::string(c.name) != "intact")
      expected.push_back(Text("PROFILE_WORKING_FILE_BAD", WorkingFile()));
    EXPECT_EQ(told_, expected);
    EXPECT_EQ(KeyMaps(), maps) << "nothing written at the switch";
    EXPECT_EQ(Field(Dump(), "macro_area"), macros);

    // Apply then writes what the keyboard holds with the one new edit.
    answer_ = QMessageBox::Ok;
    {
      std::lock_guard lock(window_->store().mutex());
      EXPECT_EQ(window_->store().ActionAt(from, 0x1E).type, model::kActionDefault);
      window_->store().SetAction(to, 0x1F, model::kActionDisabled, 0, 0);  // S
    }
    window_->session().SetApplyPending(true);
    window_->Control(app::kApplyButton)->click();
    Idle();
    const std::vector<std::string> after = KeyMaps();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[static_cast<std::size_t>(from)], maps[static_cast<std::size_t>(from)]);
    EXPECT_EQ(after[2], maps[2]);
    EXPECT_EQ(after[static_cast<std::size_t>(to)].substr(positionS * 6, 6), "000000");
    EXPECT_EQ(windowtest::KeyboardMacros(Dump()).size(), 2u) << "every macro kept";

    // S back as it was, with a working file for the next case.
    if (fs::is_fifo(WorkingFile())) fs::remove(WorkingFile());
    {
      std::lock_guard lock(window_->store().mutex());
      window_->store().SetAction(to, 0x1F, model::kActionDefault, 0, 0);
    }
    window_->session().SetApplyPending(true);
    window_->Control(app::kApplyButton)->click();
    Idle();
    ASSERT_EQ(KeyMaps()[static_cast<std::size_t>(to)], maps[static_cast<std::size_t>(to)]);
  }
}

// A colour layout file that is empty, garbage, a FIFO or a folder, or a
// profile folder that is a file: at the arrival the keyboard keeps its
// colours and the user is asked; No keeps the file, Yes puts the factory
// layouts in its place and writes them.
TEST_F(LocalFilesTest, ABadColourLayoutFileIsAskedAboutAndNeverWrittenToTheKeyboard) {
  MakeActive(0);
  const std::string factoryColours = KeyColours();
  ASSERT_NE(factoryColours, std::string(126 * 6, 'f')) << "the arrival wrote the layout in use";
  std::string factory;
  ASSERT_EQ(platform::ReadWholeFile(
                std::string(QUORVANE_PROGRAM_DIR) + "/Skins/UserDengColor_3.userd", &factory),
            platform::ReadStatus::kOk);
  const std::string kept = folder_->path() + "/kept-profiles";
  std::string marked;
  for (int key = 0; key < 126; ++key) marked += "0a0b0c";

  const struct {
    const char* name;
    std::function<void()> damage;
    std::string aside;  // where a Yes keeps what was there
  } cases[] = {
      {"empty", [] { platform::ReplaceFileAtomically(UserFile(), ""); }, ""},
      {"garbage",
       [] {
         platform::ReplaceFileAtomically(UserFile(), std::string("\x7f"
                                                                 "ELF\x02\x01\x01\0\0 junk",
                                                                 14));
       },
       ""},
      {"a FIFO",
       [] {
         fs::remove(UserFile());
         mkfifo(UserFile().c_str(), 0600);
       },
       UserFile() + ".bad"},
      {"a folder",
       [] {
         fs::remove(UserFile());
         fs::create_directory(UserFile());
       },
       UserFile() + ".bad"},
      {"the profile folder a file",
       [&kept] {
         fs::rename(ProfileFolder(), kept);
         platform::ReplaceFileAtomically(ProfileFolder(), "not a folder");
       },
       ProfileFolder() + ".bad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
      SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
      SetKeyColours("0a0b0c");
      ASSERT_EQ(sim_->Control("unplug"), "");
      // Seen gone by the program, so that plugging in again is an arrival.
      ASSERT_TRUE(ProcessUntil(
          [] { return !window_->session().KeyboardPresent() && !window_->busy(); }, 30));
      if (answer == QMessageBox::No) c.damage();
      const fs::file_type kind = fs::symlink_status(UserFile()).type();
      std::string content;
      platform::ReadWholeFile(UserFile(), &content);
      told_.clear();
      answer_ = answer;
      ASSERT_EQ(sim_->Control("plug"), "");
      ASSERT_TRUE(ProcessUntil([this] { return !told_.empty(); }, 30));
      Idle();
      EXPECT_EQ(told_, std::vector<std::string>{Text("USER_LIGHTING_FILE_BAD", UserFile())});
      if (answer == QMessageBox::No) {
        EXPECT_EQ(KeyColours(), marked) << "the keyboard keeps its colours";
        EXPECT_EQ(fs::symlink_status(UserFile()).type(), kind) << "the file is kept";
        std::string now;
        platform::ReadWholeFile(UserFile(), &now);
        EXPECT_EQ(now, content);
        continue;
      }
      EXPECT_EQ(KeyColours(), factoryColours);
      std::string restored;
      EXPECT_EQ(platform::ReadWholeFile(UserFile(), &restored), platform::ReadStatus::kOk);
      EXPECT_EQ(restored, factory);
      if (!c.aside.empty()) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(c.aside)));
      }
    }
    // The profile folder as it was for the next case.
    if (fs::exists(kept)) {
      fs::remove_all(ProfileFolder());
      fs::remove_all(ProfileFolder() + ".bad");
      fs::rename(kept, ProfileFolder());
    }
    fs::remove_all(UserFile() + ".bad");
  }
}

}  // namespace
