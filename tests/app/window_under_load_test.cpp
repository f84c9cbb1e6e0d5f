// The window never waits for the keyboard: a keyboard event (bank, lighting,
// activity) or a user's click (a key, a profile button, the profile manager)
// lands at a chosen report of an Apply, a Defaults, a profile switch or the
// arrival read, with the keyboard answering or refusing from that report on.
// Every case must end: every box closes, the window's thread keeps running
// its events, the operation ends whole or says it did not, and a click made
// meanwhile is carried out afterwards, never dropped. And while a write is
// provably under way at 600 ms a report, the window's thread answers PING
// over the instance socket, also with silent clients connected.
//
// The test run takes a sample of reports per operation; with
// QUORVANE_FULL_TABLE=1 every report of every operation is tried.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <future>
#include <set>

#include "app/instance_server.h"
#include "app/main_window.h"
#include "model/key_table.h"
#include "settings/language_table.h"
#include "skin/message_box.h"
#include "tests/app/window_on_keyboard.h"
#include "tests/app/window_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

enum class Operation { kApply, kDefaults, kSwitch, kArrival };
enum class Interruption { kBank, kLighting, kActivity, kKeyClick, kProfileClick, kProfileManager };

const char* Name(Operation operation) {
  switch (operation) {
    case Operation::kApply:
      return "apply";
    case Operation::kDefaults:
      return "defaults";
    case Operation::kSwitch:
      return "switch";
    case Operation::kArrival:
      return "arrival";
  }
  return "";
}

const char* Name(Interruption interruption) {
  switch (interruption) {
    case Interruption::kBank:
      return "bank";
    case Interruption::kLighting:
      return "lighting";
    case Interruption::kActivity:
      return "activity-on";
    case Interruption::kKeyClick:
      return "key click";
    case Interruption::kProfileClick:
      return "profile click";
    case Interruption::kProfileManager:
      return "profile manager";
  }
  return "";
}

bool IsEvent(Interruption interruption) {
  return interruption == Interruption::kBank || interruption == Interruption::kLighting ||
         interruption == Interruption::kActivity;
}

class WindowUnderLoadTest : public windowtest::WindowSuite {
 protected:
  void SetUp() override {
    skin::SetMessageSeam([this](const QString& text, const QString&, QMessageBox::StandardButtons) {
      told_.push_back(text.toStdString());
      // Reading a refusing keyboard again would only fail again.
      const std::string retry = settings::Text("KEYBOARD_READ_FAILED_RETRY");
      if (told_.back().rfind(retry.substr(0, retry.find('%')), 0) == 0) return QMessageBox::No;
      return QMessageBox::Yes;
    });
  }
  void TearDown() override { skin::SetMessageSeam({}); }

  static app::CQuorvaneDlg& Window() { return *window_; }
  static std::string Control(const std::string& command) { return sim_->Control(command); }
  static long Received() {
    const std::string stats = Control("stats");
    return std::stol(stats.substr(stats.find('=') + 1));
  }
  static std::string Dump() { return Control("dump"); }
  static int ActiveOnKeyboard() { return std::stoi(windowtest::Field(Dump(), "active_profile")); }
  static std::string KeyMap(int slot) {
    const std::vector<std::string> maps = windowtest::Strings(Dump(), "keymaps");
    return maps.size() == 3 ? maps[static_cast<std::size_t>(slot)] : "";
  }

  // Runs the window's events until `condition` holds; false after `seconds`.
  // Meanwhile the longest time one turn of the event loop took is kept: the
  // window's thread never stalls that long.
  bool RunUntil(const std::function<bool()>& condition, double seconds = 30) {
    const auto deadline = Clock::now() + milliseconds(static_cast<int>(seconds * 1000));
    while (!condition()) {
      if (Clock::now() > deadline) return false;
      const auto start = Clock::now();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      longestTurn_ =
          std::max(longestTurn_, std::chrono::duration_cast<milliseconds>(Clock::now() - start));
    }
    return true;
  }
  bool Idle() {
    return RunUntil([] { return !Window().busy(); });
  }

  // Back to a keyboard that answers, on profile 1, nothing pending, no
  // dialog open.
  void Settle() {
    Control("clear-faults");
    ASSERT_TRUE(Idle());
    if (Window().keyDialog() != nullptr) Window().keyDialog()->hide();
    if (Window().profileDialog() != nullptr) Window().profileDialog()->Cancel();
    if (!Window().session().KeyboardPresent()) {
      Control("plug");
      ASSERT_TRUE(RunUntil([] { return Window().session().KeyboardPresent(); }));
    }
    if (Window().store().Unread() || Window().session().ActiveSlot() != 0) {
      Window().session().SetApplyPending(false);
      Click(app::kFirstProfileButton);
      ASSERT_TRUE(Idle());
      Window().session().ReadKeyboard({});
      ASSERT_TRUE(Idle());
    }
    Window().session().SetApplyPending(false);
    ASSERT_EQ(Window().session().ActiveSlot(), 0);
    if (!Window().isVisible()) Window().Open();
    told_.clear();
  }

  static void Click(int control) {
    skin::CPngButton* button = Window().Control(control);
    ASSERT_NE(button, nullptr) << control;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // An edit of profile 1 for Apply and Defaults to write: A disabled.
  static void EditProfileOne() {
    {
      std::lock_guard lock(Window().store().mutex());
      Window().store().SetAction(0, model::SlotOfCode(0x01E), model::kActionDisabled, 0, 0);
    }
    Window().session().SetApplyPending(true);
  }

  void Start(Operation operation) {
    switch (operation) {
      case Operation::kApply:
        EditProfileOne();
        Click(app::kApplyButton);
        return;
      case Operation::kDefaults:
        EditProfileOne();
        Click(app::kDefaultButton);
        return;
      case Operation::kSwitch:
        Click(app::kFirstProfileButton + 1);
        return;
      case Operation::kArrival:
        Control("unplug");
        ASSERT_TRUE(RunUntil([] { return !Window().session().KeyboardPresent(); }));
        ASSERT_TRUE(Idle());
        Control("plug");
        return;
    }
  }

  // The reports an operation sends on a keyboard that answers.
  long ReportsOf(Operation operation) {
    Settle();
    const long before = Received();
    Start(operation);
    EXPECT_TRUE(RunUntil([] { return Window().busy(); }, 5) || Received() > before);
    EXPECT_TRUE(Idle());
    return Received() - before;
  }

  struct Case {
    Operation operation;
    Interruption interruption;
    long report;
    bool refusing;
  };

  void Try(const Case& c) {
    SCOPED_TRACE(std::string(Name(c.operation)) + ", " + Name(c.interruption) + " at report " +
                 std::to_string(c.report) + (c.refusing ? ", refusing" : ""));
    Settle();
    if (HasFatalFailure()) return;
    // Clicks need time to land at their report.
    Control(IsEvent(c.interruption) ? "latency 0" : "latency 15");
    if (IsEvent(c.interruption))
      Control("after " + std::to_string(c.report) + " event " + Name(c.interruption));
    if (c.refusing) Control("after " + std::to_string(c.report) + " status ff 100000");
    const long base = Received();
    longestTurn_ = milliseconds(0);
    Start(c.operation);
    if (HasFatalFailure()) return;

    bool clicked = false;
    if (!IsEvent(c.interruption)) {
      // Every report counts, refused ones too: the click lands at its report,
      // or once the work has ended short of it (a refusing keyboard).
      ASSERT_TRUE(RunUntil([&] {
        const long received = Received();
        return received >= base + c.report || (received > base && !Window().busy());
      }));
      clicked = true;
      switch (c.interruption) {
        case Interruption::kKeyClick:
          Click(model::KeyButtons().front().controlId);
          break;
        case Interruption::kProfileClick:
          Click(app::kFirstProfileButton + 2);
          break;
        case Interruption::kProfileManager:
          Click(app::kProfileManagerButton);
          break;
        default:
          break;
      }
    }
    // A dialog the click opened is closed as a user would, without applying.
    ASSERT_TRUE(RunUntil([] { return !Window().busy(); }))
        << "the device work never ended: a deadlock or a hang";
    if (Window().keyDialog() != nullptr) Window().keyDialog()->hide();
    if (Window().profileDialog() != nullptr) Window().profileDialog()->Cancel();
    ASSERT_TRUE(Idle());
    EXPECT_LT(longestTurn_.count(), 1000) << "the window's thread stalled";

    // Whole, or said.
    // A text with a value in it is matched on what comes before the value.
    auto said = [&](std::initializer_list<const char*> keys) {
      for (const std::string& text : told_)
        for (const char* key : keys) {
          const std::string expected = settings::Text(key);
          if (text.rfind(expected.substr(0, expected.find('%')), 0) == 0) return true;
        }
      return false;
    };
    const bool answered = !c.refusing;
    switch (c.operation) {
      case Operation::kApply:
      case Operation::kDefaults:
        if (answered) {
          EXPECT_FALSE(Window().IsApplyPending());
          // A disabled by Apply; back to its default by Defaults.
          EXPECT_EQ(KeyMap(0).substr(19 * 6, 6) == "000000", c.operation == Operation::kApply)
              << "written";
        } else {
          EXPECT_TRUE(
              said({"KEYBOARD_WRITE_FAILED", "KEYBOARD_WRITE_PARTIAL", "KEYBOARD_READ_FAILED",
                    "PROFILE_SWITCH_FAILED", "EXTRA_BACKUP_BEFORE_WRITE_FAILED"}))
              << "a failed write is said";
          EXPECT_TRUE(
              Window().IsApplyPending() ||
              said({"KEYBOARD_READ_FAILED", "KEYBOARD_READ_FAILED_RETRY", "PROFILE_SWITCH_FAILED"}))
              << "and stays to be applied";
        }
        break;
      case Operation::kSwitch:
        // With the key dialog open a switch is refused, and said so.
        if (answered && c.interruption != Interruption::kProfileClick &&
            !said({"PROFILE_SEELCT_PROMPT2"})) {
          EXPECT_EQ(ActiveOnKeyboard(), 1);
        }
        if (!answered && ActiveOnKeyboard() == 0) {
          EXPECT_TRUE(said({"PROFILE_SWITCH_FAILED", "PROFILE_SEELCT_PROMPT2"}));
        }
        break;
      case Operation::kArrival:
        // Read whole; or, rarely, a report the service could not send as the
        // keyboard was being found again: then the store is left unread, so
        // nothing is written from it and Apply says why.
        if (answered && Window().store().Unread()) {
          EXPECT_FALSE(Window().transfer().LastReadProblem().empty());
          std::printf("read failed: %s\n", Window().transfer().LastReadProblem().c_str());
        }
        break;
    }
    // A profile clicked meanwhile is switched to afterwards.
    if (clicked && c.interruption == Interruption::kProfileClick && answered) {
      EXPECT_EQ(ActiveOnKeyboard(), 2) << "the click was carried out, not dropped; told: "
                                       << (told_.empty() ? "" : told_.back());
    }
    Control("clear-faults");
    Control("latency 0");
  }

  std::vector<std::string> told_;
  milliseconds longestTurn_{0};
};

TEST_F(WindowUnderLoadTest, EventsAndClicksAtAnyReportOfAnyOperationNeverHangTheWindow) {
  const bool full = std::getenv("QUORVANE_FULL_TABLE") != nullptr;
  const Operation operations[] = {Operation::kApply, Operation::kDefaults, Operation::kSwitch,
                                  Operation::kArrival};
  const Interruption interruptions[] = {Interruption::kBank,         Interruption::kLighting,
                                        Interruption::kActivity,     Interruption::kKeyClick,
                                        Interruption::kProfileClick, Interruption::kProfileManager};
  int cases = 0;
  const char* only = std::getenv("QUORVANE_TABLE_OPERATION");
  for (Operation operation : operations) {
    if (only != nullptr && std::string(only) != Name(operation)) continue;
    const long reports = ReportsOf(operation);
    ASSERT_GT(reports, 0) << Name(operation);
    std::set<long> at;
    if (full) {
      for (long r = 1; r <= reports; ++r) at.insert(r);
    } else {
      at = {1, (reports + 1) / 2, reports};
    }
    for (Interruption interruption : interruptions) {
      for (long report : at) {
        for (bool refusing : {false, true}) {
          // In the sample, the refusing keyboard for one event and one click.
          if (!full && refusing && interruption != Interruption::kBank &&
              interruption != Interruption::kProfileClick)
            continue;
          Try({operation, interruption, report, refusing});
          ++cases;
          if (HasFatalFailure()) return;
        }
      }
    }
  }
  std::printf("%d cases\n", cases);
}

// The instance socket's PING goes through the window thread's event queue:
// its answer is the window's thread answering.
TEST_F(WindowUnderLoadTest, ThePingIsAnsweredWhileAWriteIsUnderWayAndSilentClientsWait) {
  Settle();
  app::SingleInstance instance(folder_->path() + "/run");
  ASSERT_EQ(instance.TryClaim(), app::SingleInstance::Claim::kFirst);
  app::InstanceServer server(instance, [](app::InstanceRequest request) {
    Window().HandleRequest(static_cast<int>(request));
  });
  // Five clients that connect and say nothing.
  std::vector<int> silent;
  for (int i = 0; i < 5; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", instance.socketPath().c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    silent.push_back(fd);
  }
  // Every profile read (Apply compares first) and written at 600 ms a
  // report: a minute of work.
  Control("latency 600");
  EditProfileOne();
  Window().transfer().RequestAllProfiles();
  const long before = Received();
  Click(app::kApplyButton);
  ASSERT_TRUE(RunUntil([&] { return Received() >= before + 2; }, 10)) << "under way";
  for (int i = 0; i < 3; ++i) {
    const auto sent = Clock::now();
    auto ping = std::async(std::launch::async, [&] {
      return app::SendToRunningInstance(folder_->path() + "/run", app::InstanceRequest::kPing);
    });
    ASSERT_TRUE(
        RunUntil([&] { return ping.wait_for(milliseconds(0)) == std::future_status::ready; }, 10));
    EXPECT_EQ(ping.get(), app::SendResult::kDelivered);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - sent);
    EXPECT_LT(took.count(), 1000) << "answered while the keyboard is worked on";
    EXPECT_TRUE(Window().busy()) << "still in the middle of the Apply";
  }
  for (int fd : silent) close(fd);
  Control("latency 0");
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(Window().IsApplyPending());
}

}  // namespace
