// InstanceServer: serves the instance socket for the running program. Every
// client gets a notifier and a timer of its own and is read only as far as
// its bytes have arrived, so a client that connects and says nothing costs
// the window's thread nothing; it is dropped when its patience runs out.
//
// It runs on the window's thread rather than a thread of its own: a
// non-blocking read is only a few microseconds, the requests must be handled
// on the window's thread anyway, and PING must measure that thread.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "app/single_instance.h"

class QTimer;

namespace app {

class InstanceServer : public QObject {
  Q_OBJECT

 public:
  struct Limits {
    std::chrono::milliseconds patience = kClientPatience;
    // Clients served at once; a newcomer beyond them pushes the oldest out
    // rather than waiting behind it.
    std::size_t clients = 32;
  };
  // OPEN, KILL and RELOAD go to `handle`, one at a time in the order they
  // arrived, after their sender has been answered. `handle` must not
  // destroy the server.
  using Handler = std::function<void(InstanceRequest)>;

  // Serves the listening socket of `instance`, which must outlive it.
  InstanceServer(SingleInstance& instance, Handler handle, Limits limits);
  InstanceServer(SingleInstance& instance, Handler handle)
      : InstanceServer(instance, std::move(handle), Limits{}) {}
  ~InstanceServer() override;
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  // Takes no new clients: before the listening socket is closed.
  void StopListening();

 private:
  struct Client {
    int fd = -1;
    RequestLineReader reader;
    QSocketNotifier* readable = nullptr;
    QTimer* patience = nullptr;
  };

  void AcceptWaiting();
  void Read(std::uint64_t id);
  // Answers the client, closes its socket and forgets it.
  void Finish(std::uint64_t id, bool accepted);
  void HandOver(InstanceRequest request);

  SingleInstance& instance_;
  Handler handle_;
  Limits limits_;
  QSocketNotifier listening_;
  // By a number that is never reused: a socket's descriptor may be.
  std::map<std::uint64_t, Client> clients_;
  std::uint64_t nextId_ = 0;
  std::deque<InstanceRequest> waiting_;
  bool handing_ = false;
};

}  // namespace app
