// Reports in both directions: writes reaching the keyboard's socket, input
// reports reaching standing requests, and what callbacks may do.
#include <atomic>
#include <optional>
#include <thread>

#include "tests/service/service_fixture.h"

namespace servicetest {
namespace {

using service_io = ServiceTest;

TEST_F(service_io, WritesReachTheUnitsInterfaceByteForByte) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());

  const Bytes report = Pattern(0x31);
  // WriteOne returns 1 on success, and ReadOutput returns the next report that reached the named
  // interface.
  EXPECT_EQ(lib().WriteOne(ConfigUnit(), report), 1);
  EXPECT_EQ(keyboard.ReadOutput("cfg"), report);

  // A short report to another interface goes there, at its own length.
  const Bytes indicator = {0x05, 0x02};
  EXPECT_EQ(lib().WriteOne(IndicatorUnit(), indicator), 1);
  EXPECT_EQ(keyboard.ReadOutput("led"), indicator);

  // RequestWrite: one report per 64 bytes, in order.
  Bytes two = Pattern(0x40, 64);
  const Bytes second = Pattern(0x50, 64);
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(lib().Write(ConfigUnit(), two), 128);
  EXPECT_EQ(keyboard.ReadOutput("cfg"), Pattern(0x40));
  EXPECT_EQ(keyboard.ReadOutput("cfg"), second);

  uint32_t firstId = 0;
  uint32_t secondId = 0;
  // Each status write gets its own nonzero id. These writes complete at once, so the later Delete
  // finds nothing and returns 0.
  EXPECT_EQ(lib().StatusWrite(IndicatorUnit(), {0x05, 0x01}, &firstId), 1);
  EXPECT_EQ(lib().StatusWrite(IndicatorUnit(), {0x05, 0x00}, &secondId), 1);
  EXPECT_NE(firstId, 0u);
  EXPECT_NE(firstId, secondId);
  EXPECT_EQ(keyboard.ReadOutput("led"), (Bytes{0x05, 0x01}));
  EXPECT_EQ(keyboard.ReadOutput("led"), (Bytes{0x05, 0x00}));
  EXPECT_EQ(lib().Delete(firstId), 0);  // completed at once: harmless
}

TEST_F(service_io, WritesOfTheWrongLengthSendNothing) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());
  // A sentinel that any rejected StatusWrite must leave untouched.
  uint32_t id = 0x5EED;
  // Single writes accept only lengths from 1 to 64. Write takes only nonzero multiples of 64, so
  // 0, 1, 63, 65 and 127 are all refused.
  for (std::size_t size : {0, 65, 200}) {
    EXPECT_EQ(lib().WriteOne(ConfigUnit(), Pattern(1, size)), 0) << size;
    EXPECT_EQ(lib().StatusWrite(ConfigUnit(), Pattern(1, size), &id), 0) << size;
  }
  for (std::size_t size : {0, 1, 63, 65, 127}) {
    EXPECT_EQ(lib().Write(ConfigUnit(), Pattern(1, size)), 0) << size;
  }
  EXPECT_EQ(id, 0x5EEDu);
  // The marker comes out first, so none of the refused writes queued anything.
  const Bytes marker = Pattern(0x99);
  ASSERT_EQ(lib().WriteOne(ConfigUnit(), marker), 1);
  EXPECT_EQ(keyboard.ReadOutput("cfg"), marker);
}

TEST_F(service_io, WritesWithNoKeyboardReturnZero) {
  ASSERT_TRUE(Start());
  uint32_t id = 0x5EED;
  // With no keyboard, every write returns 0 and the id stays at the sentinel.
  EXPECT_EQ(lib().WriteOne(ConfigUnit(), Pattern(1)), 0);
  EXPECT_EQ(lib().Write(ConfigUnit(), Pattern(1, 128)), 0);
  EXPECT_EQ(lib().StatusWrite(IndicatorUnit(), {0x05, 0x01}, &id), 0);
  EXPECT_EQ(id, 0x5EEDu);
}

TEST_F(service_io, WritesGoToTheFirstKeyboardByName) {
  FakeKeyboard later(watchDir_, "b-kbd");
  FakeKeyboard first(watchDir_, "a-kbd");
  // b-kbd is plugged first, yet the write lands on a-kbd: the order follows names, not plug order.
  later.Plug();
  first.Plug();
  ASSERT_TRUE(Start());
  const Bytes report = Pattern(0x12);
  ASSERT_EQ(lib().WriteOne(ConfigUnit(), report), 1);
  EXPECT_EQ(first.ReadOutput("cfg"), report);
}

// Two keyboards, a-kbd and b-kbd: positions 1 and 2 in the library's order.
class service_io_indexed : public ServiceTest {
 protected:
  // Each test starts with both keyboards already plugged before Start.
  void SetUp() override {
    ServiceTest::SetUp();
    // Plugged in the other order: the position follows the name.
    second_.emplace(watchDir_, "b-kbd");
    first_.emplace(watchDir_, "a-kbd");
    second_->Plug();
    first_->Plug();
    ASSERT_TRUE(Start());
  }
  void TearDown() override {
    // The base teardown runs while the keyboards still exist. They are reset only afterwards.
    ServiceTest::TearDown();
    first_.reset();
    second_.reset();
  }

  // Pins a position among the keyboards that match ConfigUnit().
  static DeviceUnit Config(uint32_t n) { return corvial::WithIndex(ConfigUnit(), n); }

  std::optional<FakeKeyboard> first_;
  std::optional<FakeKeyboard> second_;
};

TEST_F(service_io_indexed, WritesReachOnlyTheKeyboardAtThatPosition) {
  EXPECT_EQ(lib().Count(ConfigUnit()), 2);
  EXPECT_EQ(lib().Count(Config(1)), 1);
  EXPECT_EQ(lib().Count(Config(2)), 1);
  EXPECT_EQ(lib().Count(Config(3)), 0);

  // Each keyboard's first output is the one meant for it: a report sent to
  // the wrong one would have come out first there.
  const Bytes toSecond = Pattern(0x22);
  const Bytes toFirst = Pattern(0x11);
  // Position 2 is written before position 1, so a swapped mapping would show up as a wrong first
  // output on each keyboard.
  ASSERT_EQ(lib().WriteOne(Config(2), toSecond), 1);
  ASSERT_EQ(lib().WriteOne(Config(1), toFirst), 1);
  EXPECT_EQ(second_->ReadOutput("cfg"), toSecond);
  EXPECT_EQ(first_->ReadOutput("cfg"), toFirst);

  Bytes two = Pattern(0x40);
  const Bytes next = Pattern(0x50);
  two.insert(two.end(), next.begin(), next.end());
  // The two reports go only to b-kbd, and the write to a-kbd in between does not land among them.
  ASSERT_EQ(lib().Write(Config(2), two), 128);
  ASSERT_EQ(lib().WriteOne(Config(1), toFirst), 1);
  EXPECT_EQ(second_->ReadOutput("cfg"), Pattern(0x40));
  EXPECT_EQ(second_->ReadOutput("cfg"), next);
  EXPECT_EQ(first_->ReadOutput("cfg"), toFirst);

  uint32_t id = 0x5EED;
  // There is no 3rd keyboard, so each kind of write returns 0 and the id stays at the sentinel.
  EXPECT_EQ(lib().WriteOne(Config(3), toFirst), 0);
  EXPECT_EQ(lib().Write(Config(3), two), 0);
  EXPECT_EQ(lib().StatusWrite(corvial::WithIndex(IndicatorUnit(), 3), {0x05, 0x01}, &id), 0);
  EXPECT_EQ(id, 0x5EEDu);
  // The unflagged unit still writes to the first.
  ASSERT_EQ(lib().WriteOne(ConfigUnit(), toSecond), 1);
  EXPECT_EQ(first_->ReadOutput("cfg"), toSecond);
}

TEST_F(service_io_indexed, StandingReadsHearOnlyTheirKeyboard) {
  constexpr uint32_t kFirst = 1, kSecond = 2, kThird = 3, kAll = 4;
  ASSERT_NE(lib().AsyncRead(Config(1), RecordingCallback, kFirst), 0u);
  ASSERT_NE(lib().AsyncRead(Config(2), RecordingCallback, kSecond), 0u);
  ASSERT_NE(lib().AsyncRead(Config(3), RecordingCallback, kThird), 0u);
  // Added last, so it hears each report after the others have.
  ASSERT_NE(lib().AsyncRead(ConfigUnit(), RecordingCallback, kAll), 0u);

  const Bytes fromSecond = Pattern(0x22);
  const Bytes fromFirst = Pattern(0x11);
  ASSERT_TRUE(second_->SendInput("cfg", fromSecond));
  ASSERT_TRUE(first_->SendInput("cfg", fromFirst));
  // The unpositioned request was added last, so once it holds both reports, the positioned
  // requests have had theirs.
  ASSERT_TRUE(EventLog::Get().WaitForReports(kAll, 2));
  auto bytes = [](uint32_t tag) {
    std::vector<Bytes> seen;
    for (const RecordedEvent& e : Reports(EventLog::Get().ForTag(tag))) seen.push_back(e.bytes);
    return seen;
  };
  EXPECT_EQ(bytes(kFirst), std::vector<Bytes>{fromFirst});
  EXPECT_EQ(bytes(kSecond), std::vector<Bytes>{fromSecond});
  EXPECT_TRUE(bytes(kThird).empty());

  // With b-kbd gone there is no 2nd keyboard; a-kbd is still the 1st.
  second_->Unplug();
  ASSERT_TRUE(EventLog::Get().WaitForCount(kAll, 1));
  // Only the request for position 2 hears a count, and it is 0. Position 1 still matches a-kbd,
  // and position 3 never matched.
  EXPECT_EQ(Counts(EventLog::Get().ForTag(kSecond)), std::vector<uint32_t>{0});
  EXPECT_TRUE(Counts(EventLog::Get().ForTag(kFirst)).empty());
  EXPECT_TRUE(Counts(EventLog::Get().ForTag(kThird)).empty());
  // Position 2 no longer exists, so the write returns 0.
  EXPECT_EQ(lib().WriteOne(Config(2), fromSecond), 0);

  second_->Plug();
  ASSERT_TRUE(EventLog::Get().WaitForCount(kAll, 2));
  // Replugging b-kbd fills position 2 again, and its request hears 1.
  EXPECT_EQ(Counts(EventLog::Get().ForTag(kSecond)), (std::vector<uint32_t>{0, 1}));
  EXPECT_TRUE(Counts(EventLog::Get().ForTag(kFirst)).empty());
}

TEST_F(service_io, InputReportsReachEveryRequestOfThatInterfaceOnly) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());
  ASSERT_NE(lib().AsyncRead(ConfigUnit(), RecordingCallback, 1), 0u);
  ASSERT_NE(lib().AsyncRead(ConfigUnit(), RecordingCallback, 2), 0u);
  ASSERT_NE(lib().AsyncRead(ConsumerUnit(), RecordingCallback, 3), 0u);

  const Bytes config = Pattern(0x21);
  ASSERT_TRUE(keyboard.SendInput("cfg", config));
  // Both requests on the configuration interface receive the same report. value carries the report
  // length, 64 here and 3 for the consumer report below.
  for (uint32_t tag : {1u, 2u}) {
    ASSERT_TRUE(EventLog::Get().WaitForReports(tag, 1)) << tag;
    const RecordedEvent e = Reports(EventLog::Get().ForTag(tag)).front();
    EXPECT_EQ(e.tag, tag);
    EXPECT_EQ(e.value, 64u);
    EXPECT_EQ(e.bytes, config);
    EXPECT_EQ(e.consumerBytes, config);
  }

  const Bytes consumer = {0x02, 0xE9, 0x00};
  ASSERT_TRUE(keyboard.SendInput("cons", consumer));
  ASSERT_TRUE(EventLog::Get().WaitForReports(3, 1));
  // Arrival order: the consumer report came last, so by now the config
  // report would have shown up under tag 3 if it were misrouted.
  const std::vector<RecordedEvent> tag3 = Reports(EventLog::Get().ForTag(3));
  ASSERT_EQ(tag3.size(), 1u);
  EXPECT_EQ(tag3[0].value, 3u);
  EXPECT_EQ(tag3[0].bytes, consumer);
  EXPECT_EQ(tag3[0].consumerBytes, consumer);
  // The configuration report reached tag 1 once and did not come again with the consumer report.
  EXPECT_EQ(Reports(EventLog::Get().ForTag(1)).size(), 1u);
}

TEST_F(service_io, DeletedRequestsGetNothingMore) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());
  const uint32_t deleted = lib().AsyncRead(ConfigUnit(), RecordingCallback, 1);
  const uint32_t kept = lib().AsyncRead(ConfigUnit(), RecordingCallback, 2);
  ASSERT_NE(deleted, 0u);
  ASSERT_NE(kept, deleted);

  // Delete returns 1 only for a live request. A second delete, or id 0, returns 0.
  EXPECT_EQ(lib().Delete(deleted), 1);
  EXPECT_EQ(lib().Delete(deleted), 0);
  EXPECT_EQ(lib().Delete(0), 0);

  ASSERT_TRUE(keyboard.SendInput("cfg", Pattern(1)));
  ASSERT_TRUE(EventLog::Get().WaitForReports(2, 1));
  keyboard.Unplug();
  // The count event on tag 2 comes after both the report and the unplug, so by then anything still
  // routed to the deleted request would have arrived.
  ASSERT_TRUE(EventLog::Get().WaitForCount(2, 0));
  EXPECT_TRUE(EventLog::Get().ForTag(1).empty());
}

TEST_F(service_io, CallbackMayDeleteItsOwnRequestAndWrite) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());

  std::atomic<uint32_t> selfId{0};
  std::atomic<int> deleteResult{-1};
  std::atomic<int> writeResult{-1};
  // selfId is stored before any report is sent, so the callback reads the real id and not 0.
  EventLog::Get().SetAction(
      1, [&](const RecordedEvent&) { deleteResult = lib().Delete(selfId.load()); });
  // Echo every report back: a write from the library thread itself.
  EventLog::Get().SetAction(
      2, [&](const RecordedEvent& e) { writeResult = lib().WriteOne(ConfigUnit(), e.bytes); });
  selfId = lib().AsyncRead(ConfigUnit(), RecordingCallback, 1);
  ASSERT_NE(selfId.load(), 0u);
  ASSERT_NE(lib().AsyncRead(ConfigUnit(), RecordingCallback, 2), 0u);

  const Bytes report = Pattern(0x61);
  ASSERT_TRUE(keyboard.SendInput("cfg", report));
  // The tag-2 callback echoed the report from the library thread, and the echo reached the
  // keyboard.
  EXPECT_EQ(keyboard.ReadOutput("cfg"), report);
  ASSERT_TRUE(keyboard.SendInput("cfg", Pattern(0x62)));
  ASSERT_TRUE(EventLog::Get().WaitForReports(2, 2));

  EXPECT_EQ(deleteResult.load(), 1);
  EXPECT_EQ(writeResult.load(), 1);
  // Tag 1 heard only the first report, because its callback deleted the request. Tag 2 heard both.
  EXPECT_EQ(Reports(EventLog::Get().ForTag(1)).size(), 1u);
}

TEST_F(service_io, DeleteFromAnotherThreadWaitsForTheRunningCallback) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());

  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> returned{false};
  // The callback waits up to 1000 × 10 ms = 10 s for release, then marks that it has returned.
  EventLog::Get().SetAction(1, [&](const RecordedEvent&) {
    entered = true;
    for (int i = 0; i < 1000 && !release; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    returned = true;
  });
  const uint32_t id = lib().AsyncRead(ConfigUnit(), RecordingCallback, 1);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(keyboard.SendInput("cfg", Pattern(1)));
  for (int i = 0; i < 1000 && !entered; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(entered.load());

  std::atomic<bool> callbackDoneWhenDeleted{false};
  std::thread deleter([&] {
    EXPECT_EQ(lib().Delete(id), 1);
    // This records whether the callback had already returned when Delete came back, which is true
    // only if Delete waited for it.
    callbackDoneWhenDeleted = returned.load();
  });
  // Give the deleter time to be inside Delete; if it isn't yet, the test
  // only loses strength, it can't fail wrongly.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  release = true;
  deleter.join();
  EXPECT_TRUE(callbackDoneWhenDeleted.load());
}

// The program's UI thread may write while the library thread sits in a
// callback waiting for that very UI thread.
TEST_F(service_io, CallsDoNotWaitForABlockedCallback) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());

  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  std::atomic<bool> releasedInTime{false};
  // The callback holds the library thread until release or for 10 s. releasedInTime stays false if
  // release came only after the wait ran out.
  EventLog::Get().SetAction(1, [&](const RecordedEvent&) {
    entered = true;
    for (int i = 0; i < 1000 && !release; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    releasedInTime = release.load();
  });
  ASSERT_NE(lib().AsyncRead(ConfigUnit(), RecordingCallback, 1), 0u);
  const uint32_t other = lib().AsyncRead(IndicatorUnit(), RecordingCallback, 2);
  ASSERT_NE(other, 0u);
  ASSERT_TRUE(keyboard.SendInput("cfg", Pattern(1)));
  for (int i = 0; i < 1000 && !entered; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(entered.load());

  // All of these calls must finish while the callback is still blocked. If one waited for it,
  // release would come only after the 10 s loop, and releasedInTime would be false.
  const Bytes report = Pattern(0x44);
  EXPECT_EQ(lib().WriteOne(ConfigUnit(), report), 1);
  EXPECT_EQ(keyboard.ReadOutput("cfg"), report);
  uint32_t id = 0;
  EXPECT_EQ(lib().StatusWrite(IndicatorUnit(), {0x05, 0x01}, &id), 1);
  EXPECT_EQ(lib().Count(ConfigUnit()), 1);
  EXPECT_NE(lib().AsyncRead(ConsumerUnit(), RecordingCallback, 3), 0u);
  EXPECT_EQ(lib().Delete(other), 1);
  release = true;

  ASSERT_TRUE(keyboard.SendInput("cfg", Pattern(2)));
  // The second report shows the library thread carried on after the callback returned.
  ASSERT_TRUE(EventLog::Get().WaitForReports(1, 2));
  EXPECT_TRUE(releasedInTime.load());
}

TEST_F(service_io, BurstOfReportsArrivesInOrderWithNoneLost) {
  FakeKeyboard keyboard(watchDir_, "kbd1");
  keyboard.Plug();
  ASSERT_TRUE(Start());
  ASSERT_NE(lib().AsyncRead(ConfigUnit(), RecordingCallback, 1), 0u);

  // Pattern's first byte wraps every 256 reports, so bytes 1 and 2 carry the full index as a
  // 16-bit value.
  constexpr int kReports = 2000;
  for (int i = 0; i < kReports; ++i) {
    Bytes report = Pattern(static_cast<unsigned char>(i));
    corvial::WriteU16(report.data() + 1, static_cast<uint16_t>(i));
    ASSERT_TRUE(keyboard.SendInput("cfg", report)) << i;
  }
  ASSERT_TRUE(EventLog::Get().WaitForReports(1, kReports));
  const std::vector<RecordedEvent> reports = Reports(EventLog::Get().ForTag(1));
  ASSERT_EQ(reports.size(), static_cast<std::size_t>(kReports));
  for (int i = 0; i < kReports; ++i) {
    // Index i at position i proves the reports arrived in order, and the size check above proves
    // none was lost.
    ASSERT_EQ(corvial::ReadU16(reports[i].bytes.data() + 1), i) << "report " << i;
  }
}

}  // namespace
}  // namespace servicetest
