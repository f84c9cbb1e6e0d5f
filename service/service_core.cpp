/*
 * Runs the device backends on one library thread and routes requests and reports between them and
 * the registered standing reads. Start keeps only the backends that start, records their device
 * lists under core ids, and spawns Run. Run polls an eventfd plus each backend's descriptors, lets
 * every backend handle its own slice, and queues what they report. It then hands the queue to
 * Dispatch, which updates the merged list and runs callbacks through Invoke without holding
 * mutex_. Write and the feature calls pick a route under the lock and call the backend on the
 * caller's thread. Stop sets stopRequested_, wakes the loop, and joins or detaches the thread.
 */
#include "service/service_core.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "service/debug_log.h"
#include "service/device_match.h"

namespace corvial {
namespace {

// Shared by every ServiceCore; it wraps after 2^32 - 1, and NewRequestId skips the 0 this
// produces.
std::atomic<uint32_t> gNextRequestId{1};

// A device id of the core: the backend's position above the backend's own
// id. Backends count their ids up from 1, far below the limit.
constexpr int kBackendShift = 56;
constexpr uint64_t kBackendIdLimit = uint64_t{1} << kBackendShift;

// Backend 2 with id 5 gives (2 << 56) | 5 = 0x0200000000000005; BackendOf takes 2 back from the
// top byte and BackendDeviceId takes 5 from the low 56 bits.
std::optional<uint64_t> CoreDeviceId(std::size_t backend, uint64_t id) {
  if (id >= kBackendIdLimit) return std::nullopt;
  return (static_cast<uint64_t>(backend) << kBackendShift) | id;
}
std::size_t BackendOf(uint64_t coreId) {
  return static_cast<std::size_t>(coreId >> kBackendShift);
}
uint64_t BackendDeviceId(uint64_t coreId) {
  return coreId & (kBackendIdLimit - 1);
}

// The backend's list with core ids; a device whose id can't be one is left
// out (no backend of ours hands out such ids).
std::vector<DeviceInfo> WithCoreIds(std::size_t backend, std::vector<DeviceInfo> devices) {
  // Drops out-of-range devices and rewrites the ids of the rest in place, keeping their order.
  std::erase_if(devices, [backend](DeviceInfo& device) {
    const std::optional<uint64_t> id = CoreDeviceId(backend, device.id);
    if (!id) {
      DebugLog(1, "device %s has an id out of range; ignored", device.name.c_str());
      return true;
    }
    device.id = *id;
    return false;
  });
  return devices;
}

// Joins the lists in backend order, so the devices of a lower-indexed backend come first.
std::vector<DeviceInfo> Merged(const std::vector<std::vector<DeviceInfo>>& lists) {
  std::vector<DeviceInfo> merged;
  for (const std::vector<DeviceInfo>& list : lists)
    merged.insert(merged.end(), list.begin(), list.end());
  return merged;
}

}  // namespace

uint32_t NewRequestId() {
  uint32_t id = gNextRequestId.fetch_add(1);
  while (id == 0) id = gNextRequestId.fetch_add(1);  // 0 means "no request"
  return id;
}

struct ServiceCore::QueuedEvent {
  bool devicesChanged = false;
  std::vector<DeviceInfo> devices;
  uint64_t deviceId = 0;
  std::size_t interfaceIndex = 0;
  std::vector<unsigned char> bytes;
};

// Collects what the backends report during one round of HandleReady calls,
// so callbacks run only after the backends are done touching their own
// state. A device list change of one backend is queued as the whole merged
// list, and every id is turned into the core's.
class ServiceCore::EventQueue final : public BackendEvents {
 public:
  // lists_ is the core's backendDevices_, so a list change lasts into later rounds.
  explicit EventQueue(std::vector<std::vector<DeviceInfo>>& lists) : lists_(lists) {}

  // The backend whose HandleReady runs next.
  void SetBackend(std::size_t index) { backend_ = index; }

  void DevicesChanged(std::vector<DeviceInfo> devices) override {
    // Only this backend's slot is replaced. The event holds a copy of the merged list as it stands
    // at this moment, so a later change in the same round doesn't alter an event already queued.
    lists_[backend_] = WithCoreIds(backend_, std::move(devices));
    QueuedEvent event;
    event.devicesChanged = true;
    event.devices = Merged(lists_);
    events.push_back(std::move(event));
  }
  void InputReport(uint64_t deviceId, std::size_t interfaceIndex, const unsigned char* data,
                   std::size_t length) override {
    const std::optional<uint64_t> id = CoreDeviceId(backend_, deviceId);
    // A report whose id can't carry the backend index is dropped without a log.
    if (!id) return;
    QueuedEvent event;
    event.deviceId = *id;
    event.interfaceIndex = interfaceIndex;
    event.bytes.assign(data, data + length);
    events.push_back(std::move(event));
  }

  std::vector<QueuedEvent> events;

 private:
  std::vector<std::vector<DeviceInfo>>& lists_;
  std::size_t backend_ = 0;
};

ServiceCore::ServiceCore(std::vector<std::unique_ptr<DeviceBackend>> backends)
    : backends_(std::move(backends)) {}

ServiceCore::~ServiceCore() {
  // Never std::terminate over a thread that is still attached: that only
  // happens if Start failed half-way, and then it has not run.
  if (thread_.joinable()) thread_.detach();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool ServiceCore::Start() {
  // Non-blocking, so the drain read in Run never waits and a Wake on a full counter fails instead
  // of blocking.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    DebugLog(1, "eventfd: %s", std::strerror(errno));
    return false;
  }
  std::vector<std::unique_ptr<DeviceBackend>> running;
  for (std::unique_ptr<DeviceBackend>& backend : backends_) {
    std::vector<DeviceInfo> devices;
    if (!backend || !backend->Start(devices)) {
      DebugLog(1, "a device backend cannot run; going on without it");
      continue;
    }
    // Indices come from running, not from backends_, so a skipped backend leaves no gap and the
    // core ids match positions in backends_ after the swap.
    backendDevices_.push_back(WithCoreIds(running.size(), std::move(devices)));
    running.push_back(std::move(backend));
  }
  backends_ = std::move(running);
  if (backends_.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    devices_ = Merged(backendDevices_);
  }
  try {
    // The thread holds a shared_ptr to the core, which keeps the object alive even if the thread
    // is detached; shared_from_this needs the core to be owned by a shared_ptr already.
    thread_ = std::thread([self = shared_from_this()] { self->Run(); });
  } catch (...) {
    DebugLog(1, "cannot start the library thread");
    // The backends started above are stopped here, because Run, which would stop them, never runs.
    for (const auto& backend : backends_) backend->Stop();
    return false;
  }
  return true;
}

void ServiceCore::Stop(std::optional<std::chrono::milliseconds> waitLimit) {
  {
    std::lock_guard lock(mutex_);
    // Only the first call acts; later calls return at once, even while the thread still runs.
    if (stopRequested_) return;
    stopRequested_ = true;
    // With reads_ cleared under the lock, Invoke finds no callback from now on, even before the
    // loop sees the stop.
    reads_.clear();
  }
  Wake();
  if (!thread_.joinable()) return;
  if (std::this_thread::get_id() == thread_.get_id()) {
    // End from inside a callback: the thread exits once the callback returns.
    thread_.detach();
    return;
  }
  if (waitLimit) {
    std::unique_lock lock(mutex_);
    // Run sets exited_ under mutex_ before it notifies, so the predicate can't miss the wake-up.
    if (!threadExited_.wait_for(lock, *waitLimit, [this] { return exited_; })) {
      // Stuck in a callback (at process exit, typically waiting for a thread
      // that is already gone): leave it; it keeps this object alive itself.
      DebugLog(1, "library thread did not stop; leaving it");
      lock.unlock();
      thread_.detach();
      return;
    }
  }
  // Without a limit, join waits as long as the thread needs.
  thread_.join();
}

void ServiceCore::Wake() {
  const uint64_t one = 1;
  // A full counter already means "wake up"; nothing to do on failure.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void ServiceCore::Run() {
  {
    std::lock_guard lock(mutex_);
    loopThreadId_ = std::this_thread::get_id();
  }
  std::vector<pollfd> fds;
  // Where each backend's descriptors start in `fds`; one more for the end.
  std::vector<std::size_t> starts(backends_.size() + 1);
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopRequested_) break;
    }
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    // -1 waits without limit; otherwise the smallest non-negative value asked for wins, so
    // requests of 200 and 500 give 200.
    int timeout = -1;
    for (std::size_t i = 0; i < backends_.size(); ++i) {
      starts[i] = fds.size();
      const int wanted = backends_[i]->CollectPollFds(fds);
      if (wanted >= 0 && (timeout < 0 || wanted < timeout)) timeout = wanted;
    }
    starts[backends_.size()] = fds.size();
    // When poll fails, no backend handles this round, and the descriptors are collected afresh on
    // the next pass.
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno != EINTR) {
        DebugLog(1, "poll: %s", std::strerror(errno));
        ::poll(nullptr, 0, 50);  // don't spin on a persistent failure
      }
      continue;
    }
    if (fds[0].revents != 0) {
      // A single read resets the eventfd counter, so it takes in any number of Wake calls at once.
      uint64_t count;
      [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &count, sizeof count);
    }
    EventQueue queue(backendDevices_);
    const std::span<const pollfd> all(fds);
    for (std::size_t i = 0; i < backends_.size(); ++i) {
      queue.SetBackend(i);
      backends_[i]->HandleReady(all.subspan(starts[i], starts[i + 1] - starts[i]), queue);
    }
    // Callbacks run only after every backend has finished its HandleReady.
    Dispatch(queue.events);
  }
  // The backends are stopped on the library thread, after its last round.
  for (const auto& backend : backends_) backend->Stop();
  {
    std::lock_guard lock(mutex_);
    exited_ = true;
  }
  threadExited_.notify_all();
}

void ServiceCore::Dispatch(std::vector<QueuedEvent>& events) {
  std::vector<std::pair<uint32_t, uint32_t>> countChanges;
  std::vector<uint32_t> targets;
  for (QueuedEvent& event : events) {
    std::unique_lock lock(mutex_);
    // A stop seen between events drops the rest of the queue.
    if (stopRequested_) return;
    if (event.devicesChanged) {
      devices_ = std::move(event.devices);
      countChanges.clear();
      // Only requests whose count of addressed interfaces changed are told. lastCount is updated
      // under the lock, so the next change is measured against it.
      for (auto& [id, read] : reads_) {
        const uint32_t count = CountLocked(read.unit);
        if (count == read.lastCount) continue;
        read.lastCount = count;
        countChanges.emplace_back(id, count);
      }
      DebugLog(1, "%zu device(s) present, %zu request(s) told", devices_.size(),
               countChanges.size());
      // Callbacks run unlocked and may add or delete requests; Invoke looks each id up again and
      // skips any deleted meanwhile.
      lock.unlock();
      for (const auto& [id, count] : countChanges) {
        Invoke(id, kDeviceEventCountChanged, count, nullptr, 0);
      }
      continue;
    }

    targets.clear();
    // Targets are matched against devices_, which already reflects any list change earlier in this
    // queue.
    for (const auto& [id, read] : reads_) {
      ForEachAddressed(read.unit, devices_, [&](const DeviceInfo& device, std::size_t interface) {
        if (device.id == event.deviceId && interface == event.interfaceIndex) {
          targets.push_back(id);
        }
      });
    }
    lock.unlock();
    if (DebugLevel() > 0) {
      // The hex text is built only when debug output is on.
      char hex[80];
      FormatHexPrefix(event.bytes.data(), event.bytes.size(), hex, sizeof hex);
      DebugLog(1, "report on device %llu interface %zu, %zu bytes [%s] to %zu request(s)",
               static_cast<unsigned long long>(event.deviceId), event.interfaceIndex,
               event.bytes.size(), hex, targets.size());
    }
    for (uint32_t id : targets) {
      Invoke(id, kDeviceEventInputReport, static_cast<uint32_t>(event.bytes.size()),
             event.bytes.data(), event.bytes.size());
    }
  }
}

void ServiceCore::Invoke(uint32_t requestId, uint32_t kind, uint32_t value,
                         const unsigned char* bytes, std::size_t length) {
  DeviceCallback cb;
  uint32_t tag;
  {
    std::lock_guard lock(mutex_);
    if (stopRequested_) return;
    const auto it = reads_.find(requestId);
    if (it == reads_.end()) return;
    // The callback and tag are copied, so the entry may be erased while the callback runs.
    cb = it->second.cb;
    tag = it->second.tag;
    // DeleteRequest on another thread waits while inCallback_ names its id, so a deleted request's
    // callback has finished before the delete returns.
    inCallback_ = requestId;
  }

  // Each callback gets its own copy, so one that scribbles on the bytes
  // can't change what the next request sees.
  const unsigned char* shown = nullptr;
  if (bytes) {
    scratch_.assign(bytes, bytes + length);
    shown = scratch_.data();
  }
  // The records live on this stack frame, and scratch_ is overwritten by the next Invoke, so the
  // pointers the callback gets are valid only during the call.
  alignas(8) unsigned char report[kReportRecordSize] = {};
  alignas(8) unsigned char request[kRequestRecordSize] = {};
  DeviceEvent event{};
  WritePointer(report + 28, shown);
  WriteU32(request + 0, tag);
  WriteU32(request + 4, value);
  WritePointer(request + 8, shown);
  // Only input reports carry the report record; count changes pass null there and null bytes.
  WritePointer(request + 16, kind == kDeviceEventInputReport ? report : nullptr);
  WriteU32(event.bytes + 0, kind);
  WritePointer(event.bytes + 8, request);

  try {
    cb(&event);
  } catch (...) {
    DebugLog(1, "callback of request %u threw", requestId);
  }

  {
    std::lock_guard lock(mutex_);
    inCallback_ = 0;
  }
  callbackDone_.notify_all();
}

uint32_t ServiceCore::CountLocked(const DeviceUnit& unit) const {
  uint32_t count = 0;
  // Counts every (device, interface) pair the unit addresses in the current list.
  ForEachAddressed(unit, devices_, [&count](const DeviceInfo&, std::size_t) { ++count; });
  return count;
}

std::optional<ServiceCore::Route> ServiceCore::TargetLocked(const DeviceUnit& unit) const {
  std::optional<Route> target;
  ForEachAddressed(unit, devices_, [&](const DeviceInfo& device, std::size_t interface) {
    const std::size_t backend = BackendOf(device.id);
    // Only the first addressed interface whose backend index is within backends_ becomes the
    // route.
    if (target || backend >= backends_.size()) return;
    target = Route{backends_[backend].get(), BackendDeviceId(device.id), interface};
  });
  return target;
}

std::optional<ServiceCore::Route> ServiceCore::Target(const DeviceUnit& unit) {
  std::lock_guard lock(mutex_);
  // After a stop no route is given, so Write returns 0 and the feature calls return -1.
  if (stopRequested_) return std::nullopt;
  return TargetLocked(unit);
}

int ServiceCore::DeviceCount(const DeviceUnit& unit) {
  std::lock_guard lock(mutex_);
  return stopRequested_ ? 0 : static_cast<int>(CountLocked(unit));
}

std::size_t ServiceCore::Write(const DeviceUnit& unit, const unsigned char* data,
                               std::size_t length, std::size_t reportSize) {
  const std::optional<Route> target = Target(unit);
  if (!target) return 0;
  // The backend call runs on the caller's thread, outside mutex_.
  return target->backend->Send(target->deviceId, target->interfaceIndex, data, length, reportSize);
}

int ServiceCore::GetFeature(const DeviceUnit& unit, unsigned char* buffer, std::size_t capacity) {
  const std::optional<Route> target = Target(unit);
  if (!target) return -1;
  return target->backend->GetFeature(target->deviceId, target->interfaceIndex, buffer, capacity);
}

int ServiceCore::SetFeature(const DeviceUnit& unit, const unsigned char* data, std::size_t length) {
  const std::optional<Route> target = Target(unit);
  if (!target) return -1;
  return target->backend->SetFeature(target->deviceId, target->interfaceIndex, data, length);
}

uint32_t ServiceCore::AddStandingRead(const DeviceUnit& unit, DeviceCallback cb, uint32_t tag) {
  std::lock_guard lock(mutex_);
  if (stopRequested_) return 0;
  const uint32_t id = NewRequestId();
  // The count at registration becomes the baseline, so the first count-change callback comes only
  // when the addressed count differs from it.
  reads_[id] = StandingRead{unit, cb, tag, CountLocked(unit)};
  return id;
}

bool ServiceCore::DeleteRequest(uint32_t id) {
  if (id == 0) return false;
  std::unique_lock lock(mutex_);
  // An unknown id, including one already cleared by Stop, returns false.
  if (reads_.erase(id) == 0) return false;
  // On the library thread, usually inside a callback, waiting would block on that same callback
  // forever, so the call returns at once.
  if (std::this_thread::get_id() != loopThreadId_) {
    callbackDone_.wait(lock, [this, id] { return inCallback_ != id; });
  }
  return true;
}

}  // namespace corvial
