#include "app/device_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>

#include "platform/tsan_annotations.h"

namespace app {

DeviceWorker::DeviceWorker(QObject* parent) : QObject(parent), thread_([this] { Loop(); }) {}

DeviceWorker::~DeviceWorker() {
  Stop();
}

void DeviceWorker::Stop() {
  if (stopped_) return;
  stopped_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // Joining blindly could wait forever for a job that waits for this thread.
  std::atomic<bool> ended = false;
  std::thread joiner([&] {
    thread_.join();
    ended = true;
  });
  while (!ended) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  joiner.join();
  // Completions of the last jobs, queued behind the join.
  QCoreApplication::sendPostedEvents(this);
}

void DeviceWorker::Run(std::function<void()> job, std::function<void()> done) {
  if (stopped_) return;
  if (++pending_ == 1) emit BusyChanged(true);
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back([this, job = std::move(job), done = std::move(done)] {
      job();
      // What the job wrote is read by its completion on the window's thread.
      QuorvaneTsanRelease(this);
      QMetaObject::invokeMethod(
          this,
          [this, done] {
            QuorvaneTsanAcquire(this);
            Finished(done);
          },
          Qt::QueuedConnection);
    });
  }
  wake_.notify_one();
}

void DeviceWorker::Finished(const std::function<void()>& done) {
  if (done) done();
  if (--pending_ == 0) emit BusyChanged(false);
}

void DeviceWorker::Loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace app
