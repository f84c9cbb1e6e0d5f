/*
 * Connects the device link's events to the application. Input reports on the consumer channel
 * become G-key bank switches, lighting timer starts and tray activity changes. Device-count
 * changes are queued and handed to a presence handler on a worker thread of their own. Start
 * installs the listeners, requests the consumer read, starts the control channel and queues the
 * current count. The destructor detaches the listeners, cancels the read and stops the worker. The
 * queue, its mutex and the stopping flag are shared between the listener threads and the worker.
 */
#include "device/status_channels.h"

#include "device/device_units.h"
#include "device/thread_rules.h"

namespace device {

StatusChannels::StatusChannels(DeviceLink& link, platform::WindowInterface& window)
    : link_(link), window_(window) {}

StatusChannels::~StatusChannels() {
  // Both listeners capture this, so they are detached before anything else is torn down.
  link_.SetDeviceCountListener(nullptr);
  link_.SetOtherEventListener(nullptr);
  if (consumerRequestId_ != 0) link_.api().DeleteRequestFromUnitId(consumerRequestId_);
  {
    std::lock_guard lock(queueMutex_);
    // The flag is set under the mutex so the worker cannot test its wait predicate between the
    // write and the notify and then sleep for good.
    stopping_ = true;
  }
  queueWake_.notify_all();
  // The worker returns at its next wake even if counts are still queued; those are dropped.
  if (worker_.joinable()) worker_.join();
}

int StatusChannels::Start(std::function<void(int)> presenceHandler) {
  // The handler is stored before the worker starts, so the worker can read it without the lock.
  presenceHandler_ = std::move(presenceHandler);
  indicator_ = kInitialIndicator;
  worker_ = std::thread([this] { RunPresenceWorker(); });

  link_.SetOtherEventListener([this](const DeviceEvent& event) {
    const unsigned char* record = corvial::EventRequestRecord(event);
    // Only events whose request record carries the consumer channel's tag are handled here.
    if (record == nullptr || corvial::RecordTag(record) != kConsumerChannelTag) return;
    if (corvial::EventKind(event) != kDeviceEventInputReport) return;
    HandleConsumerReport(corvial::RecordConsumerBytes(record), corvial::RecordCount(record));
  });
  link_.SetDeviceCountListener([this](int count) { QueuePresence(count); });

  const DeviceUnit consumer = ConsumerUnit();
  const DeviceCallback callback = &QuorvaneDeviceCallback;
  // An earlier read request is deleted before a new one is made, so at most one consumer read is
  // tracked.
  link_.api().DeleteRequestFromUnitId(consumerRequestId_);
  uint32_t id = 0;
  link_.api().RequestAsyncRead(
      &consumer, callback, kConsumerChannelTag,
      corvial::RequestChecksum(consumer, callback, kConsumerChannelTag, nullptr, 0), &id);
  consumerRequestId_ = id;

  link_.StartControlChannel();
  const int count = link_.DeviceCount();
  // The starting count reaches the handler through the same queue as listener counts, on the
  // worker thread and in queue order.
  QueuePresence(count);
  return count;
}

void StatusChannels::QueuePresence(int count) {
  {
    std::lock_guard lock(queueMutex_);
    presenceQueue_.push_back(count);
  }
  queueWake_.notify_all();
}

void StatusChannels::RunPresenceWorker() {
  // Handlers on this thread must not wait for the window, so this thread is marked before any of
  // them runs.
  ForbidWaitingForWindowOnThisThread("the presence worker");
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueWake_.wait(lock, [this] { return stopping_ || !presenceQueue_.empty(); });
    if (stopping_) return;
    const int count = presenceQueue_.front();
    presenceQueue_.pop_front();
    // The handler runs without the lock, so listener threads can keep queuing counts while it
    // works.
    lock.unlock();
    if (presenceHandler_) presenceHandler_(count);
    lock.lock();
  }
}

void StatusChannels::HandleConsumerReport(const unsigned char* bytes, std::size_t count) {
  if (bytes == nullptr || count < 2) return;
  // The event code is little-endian: the bytes {0x34, 0x12} give 0x1234. Reports shorter than two
  // bytes are ignored above, and unknown codes fall through to the default.
  const auto code = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  switch (code) {
    case kEventBankKey:
      ChangeBank();
      break;
    case kEventLightingChanged:
      window_.StartTimer(platform::kLightingTimer, 0);
      break;
    case kEventActivityOn:
      window_.SetTrayActivity(true);
      break;
    case kEventActivityOff:
      window_.SetTrayActivity(false);
      break;
    default:
      break;
  }
}

void StatusChannels::ChangeBank() {
  // Only bit 0 is flipped: 0 becomes 1 and 1 becomes 0, and the other bits are kept.
  indicator_ = static_cast<uint8_t>(indicator_ ^ 1);
  const unsigned char report[2] = {kIndicatorReportId, indicator_};
  const DeviceUnit unit = IndicatorUnit();
  const DeviceCallback callback = &QuorvaneDeviceCallback;
  const uint32_t sum = corvial::RequestChecksum(unit, callback, kIndicatorChannelTag, report, 2);
  // The previous indicator write is deleted before the new one is requested, and its id is
  // replaced.
  link_.api().DeleteRequestFromUnitId(indicatorRequestId_);
  uint32_t id = 0;
  link_.api().RequestStatusWrite(&unit, callback, kIndicatorChannelTag, report, 2, sum, &id);
  indicatorRequestId_ = id;
  // Posted: this runs on the callback thread, which must never wait for the
  // window (the window may be waiting for a reply only this thread delivers).
  window_.PostWindowMessage({platform::kMsgIndicator, platform::kCodeIndicator, 0});
  // The window is told only bit 0, the bank number.
  window_.ShowGKeyBank(indicator_ & 1);
}

}  // namespace device
