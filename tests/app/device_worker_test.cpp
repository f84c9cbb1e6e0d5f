// Device work runs off the window's thread, one job at a time in order,
// each completion back on the window's thread, with the busy state around it.
#include "app/device_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/window_bridge.h"
#include "tests/support/recording_window.h"

namespace {

void ProcessUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(DeviceWorkerTest, JobsRunInOrderOffTheWindowsThreadAndFinishOnIt) {
  app::DeviceWorker worker;
  std::vector<bool> busyChanges;
  QObject::connect(&worker, &app::DeviceWorker::BusyChanged,
                   [&](bool busy) { busyChanges.push_back(busy); });
  std::vector<int> ran;
  std::vector<int> finished;
  std::atomic<bool> offWindowThread = true;
  bool doneOnWindowThread = true;
  for (int i = 0; i < 5; ++i) {
    worker.Run(
        [&, i] {
          offWindowThread = offWindowThread && QThread::currentThread() != qApp->thread();
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          ran.push_back(i);
        },
        [&, i] {
          doneOnWindowThread = doneOnWindowThread && QThread::currentThread() == qApp->thread();
          finished.push_back(i);
        });
  }
  EXPECT_TRUE(worker.Busy()) << "the window holds back input meanwhile";
  ProcessUntil([&] { return !worker.Busy(); });
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(finished, ran);
  EXPECT_TRUE(offWindowThread);
  EXPECT_TRUE(doneOnWindowThread);
  EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));
}

TEST(DeviceWorkerTest, EndingWhileAJobWaitsForTheWindowDoesNotHang) {
  testsupport::RecordingWindow window;
  lighting::KeyViewRecorder keys;
  app::WindowBridge bridge(window, keys);
  std::atomic<bool> sent = false;
  {
    app::DeviceWorker worker;
    worker.Run([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // As the presence handler's message, sent while the window is closing.
      bridge.SendWindowMessage({platform::kMsgProfilesRead, platform::kCodeProfilesRead, 0});
      sent = true;
    });
  }
  EXPECT_TRUE(sent);
  EXPECT_EQ(window.sent().size(), 1u);
}

// The window stops its worker while closing: every completion must have run
// by then, for afterwards the members they reach into are being destroyed.
TEST(DeviceWorkerTest, StoppingRunsEveryCompletionFirstAndDropsLaterWork) {
  app::DeviceWorker worker;
  int finished = 0;
  for (int i = 0; i < 3; ++i)
    worker.Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); },
               [&] { ++finished; });
  worker.Stop();
  EXPECT_EQ(finished, 3);
  EXPECT_FALSE(worker.Busy());
  bool ranLate = false;
  worker.Run([&] { ranLate = true; }, [&] { ranLate = true; });
  QCoreApplication::processEvents();
  EXPECT_FALSE(ranLate);
  EXPECT_FALSE(worker.Busy());
}

}  // namespace
