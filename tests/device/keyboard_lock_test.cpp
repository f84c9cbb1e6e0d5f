// One program at a time on the keyboard: the lock file's flock keeps holders
// apart (two locks on one file stand for two programs), the holder is named,
// and the thread that holds it may take it again.
#include "device/keyboard_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/support/sim_process.h"

namespace {

using Result = device::KeyboardLock::Result;
using std::chrono::milliseconds;

class KeyboardLockTest : public ::testing::Test {
 protected:
  std::string Path() const { return folder.path() + "/keyboard.lock"; }
  testsupport::TempFolder folder;
};

TEST_F(KeyboardLockTest, ASecondHolderWaitsItsLimitAndLearnsWhoHoldsIt) {
  device::KeyboardLock first(Path(), milliseconds(0));
  device::KeyboardLock second(Path(), milliseconds(60));
  ASSERT_EQ(first.Acquire(), Result::kHeld);
  ASSERT_EQ(first.Acquire(), Result::kHeld) << "again, by the thread that holds it";
  first.Release();
  EXPECT_EQ(second.Acquire(), Result::kBusy) << "still held once";
  EXPECT_NE(second.Holder().find("process " + std::to_string(getpid())), std::string::npos)
      << second.Holder();
  first.Release();
  EXPECT_EQ(second.Acquire(), Result::kHeld);
  EXPECT_EQ(first.Acquire(), Result::kBusy);
  second.Release();
}

TEST_F(KeyboardLockTest, AWaiterTakesTheLockOnceItIsFreeAndCanBeCancelled) {
  device::KeyboardLock first(Path());
  device::KeyboardLock second(Path(), std::chrono::seconds(10));
  ASSERT_EQ(first.Acquire(), Result::kHeld);
  std::atomic<bool> cancel = false;
  EXPECT_EQ(second.Acquire([&] { return cancel = true; }), Result::kCancelled);

  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(50));
    first.Release();
  });
  EXPECT_EQ(second.Acquire(), Result::kHeld);
  releaser.join();
  second.Release();
}

TEST_F(KeyboardLockTest, OtherThreadsOfTheProcessWaitForTheHolder) {
  device::KeyboardLock lock(Path(), milliseconds(40));
  ASSERT_EQ(lock.Acquire(), Result::kHeld);
  Result other = Result::kHeld;
  std::thread([&] { other = lock.Acquire(); }).join();
  EXPECT_EQ(other, Result::kBusy);
  lock.Release();
  std::thread([&] {
    other = lock.Acquire();
    if (other == Result::kHeld) lock.Release();
  }).join();
  EXPECT_EQ(other, Result::kHeld);
}

TEST_F(KeyboardLockTest, ALockFileBehindALinkIsNotUsed) {
  ASSERT_EQ(symlink("/tmp/elsewhere", Path().c_str()), 0);
  device::KeyboardLock lock(Path());
  EXPECT_EQ(lock.Acquire(), Result::kUnusable);
}

}  // namespace
