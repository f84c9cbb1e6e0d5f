// Device work off the window's thread. A transaction can wait seconds on a
// keyboard that does not answer, and a full read or an Apply of all profiles
// is hundreds of them, so the window hands such work to this worker: one job
// at a time, in the order given, while the window goes on painting. Each
// job's completion runs afterwards on the window's thread. While anything is
// queued or running the worker is busy: the window shows its busy indicator
// and holds back input that would change the store or the keyboard.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class DeviceWorker : public QObject {
  Q_OBJECT

 public:
  explicit DeviceWorker(QObject* parent = nullptr);
  // Lets the job under way finish (and the ones queued behind it), keeping
  // the window's thread responsive meanwhile: a job may still be waiting for
  // the window to handle a message it sent.
  ~DeviceWorker() override;

  // Ends the worker as the destructor does, while its owner is still whole:
  // the completions it runs may reach into that owner. Work handed over
  // afterwards is dropped.
  void Stop();

  // Called on the window's thread. `job` runs on the worker's thread, then
  // `done` on the window's thread.
  void Run(std::function<void()> job, std::function<void()> done = {});
  // Queued or running work; the window's thread only.
  bool Busy() const { return pending_ > 0; }

 signals:
  // The busy state changed, on the window's thread.
  void BusyChanged(bool busy);

 private:
  void Loop();
  void Finished(const std::function<void()>& done);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  bool stopped_ = false;  // window's thread only
  int pending_ = 0;       // window's thread only
  std::thread thread_;
};

}  // namespace app
