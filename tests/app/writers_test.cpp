// Two writers on one keyboard: the window with unapplied edits, and
// quorvanectl changing the keyboard meanwhile. Nothing anybody was told had
// been made is lost: edits that touch other keys are laid over the other
// program's change, colliding ones are asked about (while nobody holds the
// keyboard), and a reload notice never drops the edits. Checked on the
// simulator's bytes.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <functional>

#include "app/instance_server.h"
#include "app/main_window.h"
#include "model/profile_image.h"
#include "skin/message_box.h"
#include "tests/app/keyboard_dump.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"
#include "tests/support/sim_process.h"

namespace {

using windowtest::ProcessUntil;

// Scan-code slots of the store and HID usages of the key maps.
struct Key {
  const char* name;
  int slot;
  int usage;
};
constexpr Key kQ{"Q", 0x10, 0x14}, kR{"R", 0x13, 0x15}, kS{"S", 0x1F, 0x16}, kF{"F", 0x21, 0x09},
    kG{"G", 0x22, 0x0A}, kH{"H", 0x23, 0x0B}, kJ{"J", 0x24, 0x0D}, kK{"K", 0x25, 0x0E},
    kL{"L", 0x26, 0x0F}, kW{"W", 0x11, 0x1A}, kE{"E", 0x12, 0x08}, kD{"D", 0x20, 0x07},
    kT{"T", 0x14, 0x17};

std::string KeyEntry(const Key& key) {
  char text[8];
  std::snprintf(text, sizeof text, "0202%02x", key.usage);
  return text;
}

class WritersTest : public windowtest::WindowSuite {
 protected:
  void SetUp() override {
    skin::SetMessageSeam([this](const QString& text, const QString&, QMessageBox::StandardButtons) {
      asked_.push_back(text.toStdString());
      if (whileAsked_) whileAsked_();
      return answer_;
    });
    factory_ = KeyMap();
  }
  void TearDown() override { skin::SetMessageSeam({}); }

  static std::string KeyMap() {
    const auto maps = windowtest::Strings(sim_->Control("dump"), "keymaps");
    return maps.empty() ? std::string() : maps[0];
  }
  // What profile 1 of the keyboard does on `key`'s factory position.
  std::string EntryOn(const Key& key) const {
    for (std::size_t at = 0; at + 6 <= factory_.size(); at += 6)
      if (factory_.substr(at, 6) == KeyEntry(key)) return KeyMap().substr(at, 6);
    return "none";
  }
  static testsupport::RunResult Ctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {testsupport::ProgramPath("quorvanectl")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(all, {"LC_ALL=en_US.UTF-8"});
  }
  // An edit in the window, not applied: `key` does nothing.
  static void Disable(const Key& key) {
    {
      std::lock_guard lock(window_->store().mutex());
      window_->store().SetAction(0, key.slot, model::kActionDisabled, 0, 0);
    }
    window_->session().SetApplyPending(true);
  }
  static void Apply() {
    window_->Control(app::kApplyButton)->click();
    ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
    // The question comes after the job, and its answer queues another.
    QCoreApplication::processEvents();
    ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  }

  std::string factory_;
  std::vector<std::string> asked_;
  QMessageBox::StandardButton answer_ = QMessageBox::Cancel;
  std::function<void()> whileAsked_;
};

TEST_F(WritersTest, EditsOfOtherKeysAreLaidOverAnotherProgramsChangeWithoutAQuestion) {
  Disable(kS);
  ASSERT_EQ(Ctl({"assign", kQ.name, "key:R"}).status, 0);
  Apply();
  EXPECT_TRUE(asked_.empty()) << asked_.front();
  EXPECT_EQ(EntryOn(kS), "000000") << "the window's edit";
  EXPECT_EQ(EntryOn(kQ), KeyEntry(kR)) << "quorvanectl's change";
  EXPECT_FALSE(window_->IsApplyPending());

  // A reload notice with edits pending: the keyboard is read again and the
  // edits stay, laid over it, and nothing is asked.
  Disable(kD);
  ASSERT_EQ(Ctl({"assign", kW.name, "key:E"}).status, 0);
  window_->HandleRequest(static_cast<int>(app::InstanceRequest::kReload));
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(window_->IsApplyPending());
  {
    std::lock_guard lock(window_->store().mutex());
    EXPECT_EQ(window_->store().ActionAt(0, kW.slot).type, model::kActionKey) << "shown";
    EXPECT_EQ(window_->store().ActionAt(0, kD.slot).type, model::kActionDisabled) << "kept";
  }
  Apply();
  EXPECT_EQ(EntryOn(kD), "000000");
  EXPECT_EQ(EntryOn(kW), KeyEntry(kE));
}

// Another program switches the profile while edits are pending: the window
// follows the keyboard without a question, and the edits still go to the
// profile they were made on.
TEST_F(WritersTest, EditsStayWithTheirProfileWhenAnotherProgramSwitches) {
  const std::string profile3 = windowtest::Strings(sim_->Control("dump"), "keymaps")[2];
  Disable(kT);
  ASSERT_EQ(Ctl({"profile", "3"}).status, 0);
  window_->HandleRequest(static_cast<int>(app::InstanceRequest::kReload));
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy() && window_->shownSlot() == 2; }));
  EXPECT_TRUE(asked_.empty());
  Apply();
  EXPECT_EQ(EntryOn(kT), "000000") << "profile 1 holds its edit";
  EXPECT_EQ(windowtest::Strings(sim_->Control("dump"), "keymaps")[2], profile3);
  EXPECT_EQ(windowtest::Field(sim_->Control("dump"), "active_profile"), "2");
  EXPECT_FALSE(window_->IsApplyPending());
  ASSERT_EQ(Ctl({"profile", "1"}).status, 0);
  window_->HandleRequest(static_cast<int>(app::InstanceRequest::kReload));
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy() && window_->shownSlot() == 0; }));
}

// A read that fails is said and offered again, never shown as an empty
// keyboard.
TEST_F(WritersTest, AFailedReadIsSaidAndReadAgainOnYes) {
  answer_ = QMessageBox::Yes;
  whileAsked_ = [] { sim_->Control("clear-faults"); };
  ASSERT_EQ(sim_->Control("status ff 100000"), "");
  window_->HandleRequest(static_cast<int>(app::InstanceRequest::kReload));
  ASSERT_TRUE(ProcessUntil([&] { return !asked_.empty() && !window_->busy(); }));
  ASSERT_TRUE(ProcessUntil([] { return !window_->busy(); }));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].rfind("The keyboard could not be read (", 0), 0u) << asked_[0];
  EXPECT_FALSE(window_->store().Unread()) << "read again";
  whileAsked_ = nullptr;
}

// The same key changed on both sides: asked, and each answer does what it
// says. The question waits with the keyboard free: a quorvanectl command
// run meanwhile finishes.
TEST_F(WritersTest, ACollisionIsAskedAboutAndEachAnswerIsKept) {
  const struct {
    const char* answer;
    QMessageBox::StandardButton button;
    Key key;
    Key theirs;
    bool mineWins;
    bool pendingAfter;
  } cases[] = {
      {"keep theirs", QMessageBox::No, kF, kG, false, false},
      {"overwrite", QMessageBox::Yes, kH, kJ, true, false},
      {"cancel", QMessageBox::Cancel, kK, kL, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    asked_.clear();
    answer_ = c.button;
    bool otherFinished = false;
    whileAsked_ = [&] { otherFinished = Ctl({"assign", "Esc", "key:Esc"}).status == 0; };
    Disable(c.key);
    ASSERT_EQ(Ctl({"assign", c.key.name, std::string("key:") + c.theirs.name}).status, 0);
    Apply();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].rfind("Another program has changed the keyboard", 0), 0u) << asked_[0];
    EXPECT_TRUE(otherFinished) << "the keyboard was held while the question waited";
    EXPECT_EQ(EntryOn(c.key), c.mineWins ? "000000" : KeyEntry(c.theirs));
    EXPECT_EQ(window_->IsApplyPending(), c.pendingAfter);
    whileAsked_ = nullptr;
    if (c.pendingAfter) {
      // Cancelled: the edit stays, and the next Apply asks again.
      answer_ = QMessageBox::Yes;
      Apply();
      EXPECT_EQ(EntryOn(c.key), "000000");
    }
  }
}

}  // namespace
