// The core reaches the window only on the window's thread: sent calls wait
// for it, posted ones are queued, and everything keeps its order.
#include "app/window_bridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "device/thread_rules.h"
#include "tests/support/recording_window.h"

namespace {

using platform::WindowMessage;

// Records on which thread each call ran.
class ThreadCheckingWindow : public testsupport::RecordingWindow {
 public:
  void SendWindowMessage(const WindowMessage& message) override {
    onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
    RecordingWindow::SendWindowMessage(message);
  }
  void PostWindowMessage(const WindowMessage& message) override {
    onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
    RecordingWindow::PostWindowMessage(message);
  }
  void HideWindow() override {
    onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
    RecordingWindow::HideWindow();
  }
  platform::MessageAnswer ShowMessage(std::string_view text, platform::MessageButtons buttons,
                                      bool topmost) override {
    onWindowThread = onWindowThread && QThread::currentThread() == qApp->thread();
    return RecordingWindow::ShowMessage(text, buttons, topmost);
  }
  std::atomic<bool> onWindowThread{true};
};

// Runs `work` on a thread of its own while the window's thread keeps
// handling events, as the presence handler runs beside the window.
void OnWorker(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::thread worker([&] {
    work();
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  worker.join();
  QCoreApplication::processEvents();
}

TEST(WindowBridgeTest, CallsFromAnotherThreadRunOnTheWindowsThreadInOrder) {
  ThreadCheckingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  window.Answer(platform::MessageAnswer::kNo);
  std::vector<uint32_t> seenBySender;
  OnWorker([&] {
    bridge.PostWindowMessage({platform::kMsgOpen, platform::kCodeOpen, 0});
    bridge.SendWindowMessage({platform::kMsgProfilesRead, platform::kCodeProfilesRead, 0});
    // A sent message has been handled when the call returns.
    for (const WindowMessage& m : window.sent()) seenBySender.push_back(m.id);
    bridge.HideWindow();
    EXPECT_EQ(bridge.ShowMessage("Apply first?", platform::MessageButtons::kYesNoDefaultNo, false),
              platform::MessageAnswer::kNo);
  });
  EXPECT_TRUE(window.onWindowThread);
  EXPECT_EQ(seenBySender, (std::vector<uint32_t>{platform::kMsgProfilesRead}));
  ASSERT_EQ(window.posted().size(), 1u);
  EXPECT_EQ(window.hides(), 1);
  EXPECT_EQ(window.texts(), (std::vector<std::string>{"Apply first?"}));
}

TEST(WindowBridgeTest, OnTheWindowsThreadSentCallsRunAtOncePostedOnesWaitTheirTurn) {
  ThreadCheckingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  bridge.SendWindowMessage({platform::kMsgIndicator, platform::kCodeIndicator, 0});
  EXPECT_EQ(window.sent().size(), 1u);
  bridge.PostWindowMessage({platform::kMsgOpen, platform::kCodeOpen, 0});
  EXPECT_TRUE(window.posted().empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(window.posted().size(), 1u);

  EXPECT_FALSE(bridge.IsReady());
  bridge.MarkReady();
  bool readyOnWorker = false;
  OnWorker([&] { readyOnWorker = bridge.IsReady(); });
  EXPECT_TRUE(readyOnWorker);

  bridge.SetApplyPending(true);
  bool pendingOnWorker = false;
  OnWorker([&] { pendingOnWorker = bridge.IsApplyPending(); });
  EXPECT_TRUE(pendingOnWorker);
}

}  // namespace

namespace {

TEST(WindowBridgeTest, ApplyAskedForFromAnotherThreadRunsThereNotOnTheWindowsThread) {
  testsupport::RecordingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  std::atomic<bool> ranOffWindowThread = false;
  bridge.SetApplyRunner([&] { ranOffWindowThread = QThread::currentThread() != qApp->thread(); });
  std::atomic<bool> done = false;
  std::thread worker([&] {
    bridge.RunApplyCommand();
    done = true;
  });
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_TRUE(ranOffWindowThread);
  EXPECT_EQ(window.applyCommands(), 0);
  // On the window's own thread it is the window's command.
  bridge.RunApplyCommand();
  EXPECT_EQ(window.applyCommands(), 1);
}

}  // namespace

namespace {

TEST(WindowBridgeTest, AnApplyClearsThePendingStateOnlyWhenNothingWasEditedMeanwhile) {
  testsupport::RecordingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  bridge.SetApplyPending(true);
  const uint64_t beforeWrite = bridge.EditGeneration();
  // An edit lands while the write runs: it stays pending for the next Apply.
  bridge.SetApplyPending(true);
  bridge.ClearApplyPendingIf(beforeWrite);
  EXPECT_TRUE(bridge.IsApplyPending());
  bridge.ClearApplyPendingIf(bridge.EditGeneration());
  EXPECT_FALSE(bridge.IsApplyPending());
}

TEST(WindowBridgeTest, AHundredKeyRefreshesMakeOneRedrawAndFramesReachTheViewInOrder) {
  testsupport::RecordingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  // A reset of a profile refreshes every key before the window's thread
  // gets to them: one redraw.
  for (int entry = 0; entry < 100; ++entry) bridge.RefreshKeyButton(1, entry);
  QCoreApplication::processEvents();
  OnWorker([&] {
    bridge.ShowFrame(1042, 0x00FF00);
    bridge.ClearFrame(1042);
    bridge.ShowFrame(1043, 0x0000FF);
  });
  EXPECT_EQ(window.refreshed().size(), 1u);
  EXPECT_EQ(keys.frames, (std::map<int, lighting::Colour>{{1043, 0x0000FF}}));
  EXPECT_EQ(keys.calls, 3);
}

TEST(WindowBridgeTest, OnceClosingQuestionsAreAnsweredNoWithoutTheWindow) {
  testsupport::RecordingWindow window;
  window.Answer(platform::MessageAnswer::kYes);
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  bridge.MarkClosing();
  platform::MessageAnswer answer = platform::MessageAnswer::kYes;
  OnWorker([&] {
    answer = bridge.ShowMessage("Apply first?", platform::MessageButtons::kYesNo, false);
    bridge.PostWindowMessage({platform::kMsgOpen, platform::kCodeOpen, 0});
  });
  EXPECT_EQ(answer, platform::MessageAnswer::kNo);
  EXPECT_TRUE(window.texts().empty());
  EXPECT_TRUE(window.posted().empty());
}

#ifdef QUORVANE_CHECK_THREADS
// The keyboard's callback thread delivers the replies a waiting worker
// needs: if it waited for the window, which may wait for that worker,
// nothing would move again. A checked build stops at once instead.
TEST(WindowBridgeDeathTest, TheCallbackThreadWaitingForTheWindowIsAFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::RecordingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  EXPECT_DEATH(
      {
        std::thread callback([&] {
          const device::CallbackScope scope;
          bridge.ShowMessage("?", platform::MessageButtons::kYesNo, false);
        });
        callback.join();
      },
      "must never wait for the window");
}

TEST(WindowBridgeDeathTest, TheWindowsThreadTouchingTheKeyboardIsAFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        device::ForbidKeyboardOnThisThread("the window's thread");
        device::CheckKeyboardAllowed("a keyboard transaction");
      },
      "a keyboard transaction on the window's thread, which must never wait for the keyboard");
}
#endif

}  // namespace
