// The hand-off marks. Fences order the hand-off below for the program but not
// for ThreadSanitizer, which GCC builds blind to them, just as it is blind to
// the futexes inside Qt: only the marks show it the payload was handed over.
// Outside a ThreadSanitizer build the marks do nothing and it simply runs.
#include "platform/tsan_annotations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11
#pragma GCC diagnostic ignored "-Wtsan"  // the fences it warns of are the point
#endif

namespace {

TEST(TsanAnnotationsTest, AHandOffTheRuntimeCannotSeeIsOrderedByTheMarks) {
  std::string payload;
  std::atomic<bool> ready{false};
  std::thread receiver([&] {
    while (!ready.load(std::memory_order_relaxed)) std::this_thread::yield();
    std::atomic_thread_fence(std::memory_order_acquire);
    QuorvaneTsanAcquire(&ready);
    EXPECT_EQ(payload, "handed over");
    payload.clear();
  });
  payload = "handed over";
  QuorvaneTsanRelease(&ready);
  std::atomic_thread_fence(std::memory_order_release);
  ready.store(true, std::memory_order_relaxed);
  receiver.join();
  EXPECT_TRUE(payload.empty());
}

}  // namespace

#pragma GCC diagnostic pop
