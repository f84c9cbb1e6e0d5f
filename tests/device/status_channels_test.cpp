// The keyboard's own events and the device-count changes.
#include "device/status_channels.h"

#include <gtest/gtest.h>

#include "tests/device/device_test_support.h"
#include "tests/support/loopback_service.h"
#include "tests/support/recording_window.h"
#include "tests/support/sim_process.h"

namespace {

using testsupport::Bytes;
using testsupport::WaitUntil;

// Each test builds the channels on a loopback service and a recording window, calls Start, drives
// the service, then checks what reached the service, the window and the count callback.
class StatusChannelsTest : public ::testing::Test {
 protected:
  // The members are initialised in declaration order, so link exists before channels takes it;
  // reordering link and channels would hand the channels an unbuilt link.
  StatusChannelsTest() : link(service.Api(), testsupport::QuickTimings()), channels(link, window) {}

  void Start() {
    // The callback runs on the channels' worker thread, so each count is appended under the mutex
    // that Counts also takes.
    channels.Start([this](int count) {
      std::lock_guard lock(mutex);
      counts.push_back(count);
    });
  }
  // Returns a copy taken under the lock, so the test thread can poll while the worker is still
  // appending.
  std::vector<int> Counts() {
    std::lock_guard lock(mutex);
    return counts;
  }

  testsupport::LoopbackService service;
  testsupport::RecordingWindow window;
  // Before the channels: their worker may still be handing over a count
  // while they are being destroyed.
  std::mutex mutex;
  std::vector<int> counts;
  device::DeviceLink link;
  device::StatusChannels channels;
};

TEST_F(StatusChannelsTest, TheBankKeyTwiceSendsBothIndicatorReportsAndEndsOnBankA) {
  Start();
  // The same report twice toggles the bank and back: the window sees bank 1 and then bank 0, and
  // each toggle makes one status write.
  service.InjectConsumerReport({0xFF, 0x02});
  service.InjectConsumerReport({0xFF, 0x02});
  // WaitIdle first, so every injected report has been handled before anything is checked.
  ASSERT_TRUE(service.WaitIdle());
  EXPECT_EQ(service.StatusWrites(), (std::vector<Bytes>{{0x05, 0x03}, {0x05, 0x02}}));
  EXPECT_EQ(window.banks(), (std::vector<int>{1, 0}));
  // Posted, never sent: the callback thread must not wait for the window.
  EXPECT_TRUE(window.sent().empty());
  ASSERT_EQ(window.posted().size(), 2u);
  EXPECT_EQ(window.posted()[0].id, platform::kMsgIndicator);
  EXPECT_EQ(window.posted()[0].wParam, platform::kCodeIndicator);
  EXPECT_EQ(channels.gKeyBank(), 0);
}

TEST_F(StatusChannelsTest, OtherEventsStartTheLightingTimerOrShowActivity) {
  Start();
  // Reports of several shapes, a one-byte report among them, together start the lighting timer
  // once and show activity turning on and then off, with no status write and no bank change.
  for (const Bytes& report : std::vector<Bytes>{
           {0x04, 0x18}, {0x00, 0x00}, {0xFF}, {0x01, 0x04}, {0x11, 0x18, 0x99}, {0x10, 0x18}})
    service.InjectConsumerReport(report);
  ASSERT_TRUE(service.WaitIdle());
  EXPECT_EQ(window.timers(), (std::vector<int>{platform::kLightingTimer}));
  EXPECT_EQ(window.activity(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(service.StatusWrites().empty());
  EXPECT_TRUE(window.banks().empty());
}

TEST_F(StatusChannelsTest, EveryDeviceCountIsHandledInTheOrderItCame) {
  Start();
  for (int count : {0, 1, 0, 1, 2, 0}) service.SetDeviceCount(count);
  ASSERT_TRUE(service.WaitIdle());
  // Counts arrive through the worker's callback after the service is idle, so this polls; seven is
  // the count reported at start plus the six changes.
  ASSERT_TRUE(WaitUntil([&] { return Counts().size() == 7; }));
  EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 1, 0, 1, 2, 0}))
      << "the first count at start, then each change (repeats are the service's to drop)";
}

}  // namespace
