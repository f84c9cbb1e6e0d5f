// The core driving two backends at once: one device list, ids that never
// collide although both backends count from 1, and every call and report
// going to and coming from the backend that owns the device.
#include "service/service_core.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "tests/service/corvial_library.h"
#include "tests/service/event_log.h"

namespace servicetest {
namespace {

using corvial::DeviceInfo;

// Builds a device that has the vendor and product of Config() and Consumer(). Interface 0 carries
// Config()'s page and usage, and interface 1 carries Consumer()'s, so a call addressed through
// Consumer() reaches the backend with interface 1.
DeviceInfo Keyboard(uint64_t id, const std::string& name) {
  return {id, name, 0x0C45, 0x5004, {{0xFF1C, 0x0092}, {0x000C, 0x0001}}};
}

// A backend the test scripts: its first list, then changes and reports
// handed to the library thread through an eventfd. Records every call.
class ScriptedBackend final : public corvial::DeviceBackend {
 public:
  // One recorded call: its kind, the backend's own device id and the interface index. The
  // defaulted == lets a test compare a whole call list in one expectation.
  struct Call {
    std::string what;
    uint64_t id;
    std::size_t interface;
    bool operator==(const Call&) const = default;
  };

  // Passing starts = false makes Start fail, which stands for a backend that cannot run.
  ScriptedBackend(std::vector<DeviceInfo> devices, bool starts = true)
      : devices_(std::move(devices)), starts_(starts) {}
  // The eventfd exists only if Start created it, so -1 means there is nothing to close.
  ~ScriptedBackend() override {
    if (wake_ >= 0) ::close(wake_);
  }

  // Queues a whole new device list under the mutex, then signals the eventfd so the library
  // thread's poll wakes and HandleReady delivers it.
  void Change(std::vector<DeviceInfo> devices) {
    std::lock_guard lock(mutex_);
    pending_.push_back({true, std::move(devices), 0, 0, {}});
    Wake();
  }
  // Queues one input report for a backend-local id and interface, to be delivered on the library
  // thread the same way as a change.
  void Report(uint64_t id, std::size_t interface, Bytes bytes) {
    std::lock_guard lock(mutex_);
    pending_.push_back({false, {}, id, interface, std::move(bytes)});
    Wake();
  }
  // Returns a copy taken under the lock, because the core may record calls from another thread
  // while the test reads.
  std::vector<Call> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // When starts_ is false, this fails before creating the eventfd. Otherwise it hands out the
  // scripted list and succeeds only if the eventfd was created. The fd is non-blocking, so the
  // read in HandleReady never stalls.
  bool Start(std::vector<DeviceInfo>& devices) override {
    if (!starts_) return false;
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    devices = devices_;
    return wake_ >= 0;
  }
  void Stop() override {}
  int CollectPollFds(std::vector<pollfd>& fds) override {
    // HandleReady reads fds[0] as this eventfd, so it relies on getting back the entries it pushed
    // here.
    fds.push_back({wake_, POLLIN, 0});
    return -1;
  }
  // One read resets the eventfd counter, however many Wake calls added to it, so poll stops
  // reporting it as readable. Items go out in the order they were queued. They are swapped out
  // first so that no event is delivered while mutex_ is held.
  void HandleReady(std::span<const pollfd> fds, corvial::BackendEvents& events) override {
    if (fds.empty() || fds[0].revents == 0) return;
    uint64_t count;
    [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    std::vector<Pending> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(pending_);
    }
    for (Pending& item : pending) {
      if (item.change) {
        events.DevicesChanged(std::move(item.devices));
      } else {
        events.InputReport(item.id, item.interface, item.bytes.data(), item.bytes.size());
      }
    }
  }
  // Records the call and claims the whole length was sent, so the core's Write returns the
  // requested length.
  std::size_t Send(uint64_t id, std::size_t interface, const unsigned char*, std::size_t length,
                   std::size_t) override {
    Record("send", id, interface);
    return length;
  }
  // Writes 0xAB into the first byte and returns 1, which is the value the routing test checks
  // through the core.
  int GetFeature(uint64_t id, std::size_t interface, unsigned char* buffer, std::size_t) override {
    Record("get-feature", id, interface);
    buffer[0] = 0xAB;
    return 1;
  }
  int SetFeature(uint64_t id, std::size_t interface, const unsigned char*,
                 std::size_t length) override {
    Record("set-feature", id, interface);
    return static_cast<int>(length);
  }

 private:
  // change picks which fields count: devices for a list change, or id, interface and bytes for a
  // report.
  struct Pending {
    bool change;
    std::vector<DeviceInfo> devices;
    uint64_t id;
    std::size_t interface;
    Bytes bytes;
  };
  // Locked because the core calls Send and the feature calls from whichever thread the test uses.
  void Record(const char* what, uint64_t id, std::size_t interface) {
    std::lock_guard lock(mutex_);
    calls_.push_back({what, id, interface});
  }
  void Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }

  std::vector<DeviceInfo> devices_;
  const bool starts_;
  // Stays -1 until Start succeeds in creating the eventfd.
  int wake_ = -1;
  std::mutex mutex_;
  std::vector<Pending> pending_;
  std::vector<Call> calls_;
};

class service_core : public ::testing::Test {
 protected:
  // EventLog is shared by every test, so it is cleared on both sides to keep tags from leaking
  // between tests.
  void SetUp() override { EventLog::Get().Clear(); }
  void TearDown() override {
    // core_ is only set once StartTwo runs, so tests that never start a core skip Stop.
    if (core_) core_->Stop(std::nullopt);
    EventLog::Get().Clear();
  }

  // Two backends whose ids overlap: a lists "b" (1) and "c" (2), b lists "a" (1).
  void StartTwo(bool firstStarts = true) {
    // a_ and b_ stay raw views after the backends move into the core, and they are valid only
    // while core_ lives.
    auto a = std::make_unique<ScriptedBackend>(
        std::vector<DeviceInfo>{Keyboard(1, "b"), Keyboard(2, "c")}, firstStarts);
    auto b = std::make_unique<ScriptedBackend>(std::vector<DeviceInfo>{Keyboard(1, "a")});
    a_ = a.get();
    b_ = b.get();
    std::vector<std::unique_ptr<corvial::DeviceBackend>> backends;
    backends.push_back(std::move(a));
    backends.push_back(std::move(b));
    core_ = std::make_shared<corvial::ServiceCore>(std::move(backends));
    ASSERT_TRUE(core_->Start());
  }

  // Config(0) leaves the unit without a position, so it matches every device. Any other value pins
  // one position through WithIndex.
  static DeviceUnit Config(uint32_t position = 0) {
    const DeviceUnit unit = corvial::MakeUnit(0x0C45, 0x5004, 0xFF1C, 0x0092);
    return position ? corvial::WithIndex(unit, position) : unit;
  }
  static DeviceUnit Consumer(uint32_t position) {
    return corvial::WithIndex(corvial::MakeUnit(0x0C45, 0x5004, 0x000C, 0x0001), position);
  }

  std::shared_ptr<corvial::ServiceCore> core_;
  ScriptedBackend* a_ = nullptr;
  ScriptedBackend* b_ = nullptr;
};

TEST_F(service_core, ListsEachBackendInTurnAndRoutesEveryCallToTheOwner) {
  StartTwo();
  // Three devices in all: a's "b" and "c" and b's "a", although two of them share id 1.
  EXPECT_EQ(core_->DeviceCount(Config()), 3);

  // Each backend's own order, one backend after the other: b's "a" is last.
  const unsigned char report[64] = {0x04};
  unsigned char buffer[8] = {};
  // Positions 1 and 2 are a's ids 1 and 2. Consumer(3) is b's id 1 on interface 1. Config(3) reads
  // b's id 1 on interface 0, and Consumer(1) sets a feature on a's id 1, interface 1.
  EXPECT_EQ(core_->Write(Config(1), report, 64, 64), 64u);
  EXPECT_EQ(core_->Write(Config(2), report, 64, 64), 64u);
  EXPECT_EQ(core_->Write(Consumer(3), report, 2, 2), 2u);
  EXPECT_EQ(core_->GetFeature(Config(3), buffer, sizeof buffer), 1);
  EXPECT_EQ(buffer[0], 0xAB);
  EXPECT_EQ(core_->SetFeature(Consumer(1), report, 2), 2);
  // There is no 4th device, so the write returns 0 and neither backend records a call.
  EXPECT_EQ(core_->Write(Config(4), report, 64, 64), 0u);

  using Call = ScriptedBackend::Call;
  EXPECT_EQ(a_->Calls(),
            (std::vector<Call>{{"send", 1, 0}, {"send", 2, 0}, {"set-feature", 1, 1}}));
  EXPECT_EQ(b_->Calls(), (std::vector<Call>{{"send", 1, 1}, {"get-feature", 1, 0}}));

  // Both backends report on their device 1: each report reaches only the
  // request addressing that backend's keyboard.
  ASSERT_NE(core_->AddStandingRead(Config(1), RecordingCallback, 1), 0u);
  ASSERT_NE(core_->AddStandingRead(Config(3), RecordingCallback, 3), 0u);
  // b reports before a, so a report misrouted to tag 1 would be seen first.
  b_->Report(1, 0, {0x04, 0x0B});
  a_->Report(1, 0, {0x04, 0x0A});
  a_->Report(1, 1, {0xFF, 0x02});  // another interface: nobody asked
  ASSERT_TRUE(EventLog::Get().WaitForReports(1, 1));
  ASSERT_TRUE(EventLog::Get().WaitForReports(3, 1));
  const auto first = Reports(EventLog::Get().ForTag(1));
  const auto third = Reports(EventLog::Get().ForTag(3));
  // Exactly one each: the interface-1 report and the other backend's report reached neither
  // request.
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(first[0].bytes, (Bytes{0x04, 0x0A}));
  EXPECT_EQ(third[0].bytes, (Bytes{0x04, 0x0B}));
}

TEST_F(service_core, AChangeInOneBackendKeepsTheOthersDevices) {
  StartTwo();
  // A request without a position hears count changes for every keyboard of this vendor and
  // product.
  ASSERT_NE(core_->AddStandingRead(Config(), RecordingCallback, 7), 0u);

  b_->Change({});
  // After b drops its only device, a's two remain: 3 becomes 2.
  ASSERT_TRUE(EventLog::Get().WaitForCount(7, 2));
  // a's two devices are replaced by one, so the count is 1. b's new list then brings it back to 2.
  a_->Change({Keyboard(3, "d")});
  ASSERT_TRUE(EventLog::Get().WaitForCount(7, 1));
  b_->Change({Keyboard(2, "a")});
  ASSERT_TRUE(EventLog::Get().WaitForCount(7, 2));
  EXPECT_EQ(Counts(EventLog::Get().ForTag(7)), (std::vector<uint32_t>{2, 1, 2}));

  const unsigned char report[64] = {0x04};
  // Position 1 is a's "d" (id 3) and position 2 is b's id 2, so a's devices still come first after
  // the changes.
  EXPECT_EQ(core_->Write(Config(1), report, 64, 64), 64u);
  EXPECT_EQ(core_->Write(Config(2), report, 64, 64), 64u);
  EXPECT_EQ(a_->Calls(), (std::vector<ScriptedBackend::Call>{{"send", 3, 0}}));
  EXPECT_EQ(b_->Calls(), (std::vector<ScriptedBackend::Call>{{"send", 2, 0}}));
}

TEST_F(service_core, ABackendThatCannotRunIsLeftOut) {
  // Backend a fails to start, so only b's "a" is listed, and position 1 routes to b's id 1.
  StartTwo(false);
  EXPECT_EQ(core_->DeviceCount(Config()), 1);
  const unsigned char report[64] = {0x04};
  EXPECT_EQ(core_->Write(Config(1), report, 64, 64), 64u);
  EXPECT_EQ(b_->Calls(), (std::vector<ScriptedBackend::Call>{{"send", 1, 0}}));

  // A core whose only backend fails cannot start at all.
  std::vector<std::unique_ptr<corvial::DeviceBackend>> none;
  none.push_back(std::make_unique<ScriptedBackend>(std::vector<DeviceInfo>{}, false));
  auto failing = std::make_shared<corvial::ServiceCore>(std::move(none));
  EXPECT_FALSE(failing->Start());
}

}  // namespace
}  // namespace servicetest
