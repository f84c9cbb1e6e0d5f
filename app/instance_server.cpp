#include "app/instance_server.h"

#include <unistd.h>

#include <QMetaObject>
#include <QTimer>
#include <cerrno>

namespace app {

InstanceServer::InstanceServer(SingleInstance& instance, Handler handle, Limits limits)
    : instance_(instance),
      handle_(std::move(handle)),
      limits_(limits),
      listening_(instance.ListeningSocket(), QSocketNotifier::Read) {
  connect(&listening_, &QSocketNotifier::activated, this, &InstanceServer::AcceptWaiting);
}

InstanceServer::~InstanceServer() {
  for (auto& [id, client] : clients_) {
    client.readable->setEnabled(false);
    close(client.fd);
  }
}

void InstanceServer::StopListening() {
  listening_.setEnabled(false);
}

void InstanceServer::AcceptWaiting() {
  // All that wait, so none is left in the backlog behind a slow one.
  for (int fd; (fd = instance_.AcceptClient()) >= 0;) {
    if (!clients_.empty() && clients_.size() >= limits_.clients)
      Finish(clients_.begin()->first, false);
    const std::uint64_t id = nextId_++;
    Client& client = clients_[id];
    client.fd = fd;
    client.readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(client.readable, &QSocketNotifier::activated, this, [this, id] { Read(id); });
    client.patience = new QTimer(this);
    client.patience->setSingleShot(true);
    connect(client.patience, &QTimer::timeout, this, [this, id] { Finish(id, false); });
    client.patience->start(limits_.patience);
  }
}

void InstanceServer::Read(std::uint64_t id) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  using State = RequestLineReader::State;
  while (client.reader.state() == State::kReading) {
    char bytes[kMaxRequestLine + 1];
    const ssize_t n = read(client.fd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) break;  // gone before its line ended
    client.reader.Feed({bytes, static_cast<std::size_t>(n)});
  }
  const std::optional<InstanceRequest> request = client.reader.request();
  if (request == InstanceRequest::kPing) {
    // The answer waits its turn in the window's event queue: how long that
    // takes is what the sender measures.
    client.readable->setEnabled(false);
    client.patience->stop();
    QMetaObject::invokeMethod(
        this, [this, id] { Finish(id, true); }, Qt::QueuedConnection);
    return;
  }
  Finish(id, request.has_value());
  if (request) HandOver(*request);
}

void InstanceServer::Finish(std::uint64_t id, bool accepted) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  Client& client = found->second;
  AnswerClient(client.fd, accepted);
  // This may run inside the notifier's or the timer's own signal: they go
  // once it has returned.
  client.readable->setEnabled(false);
  client.readable->deleteLater();
  client.patience->stop();
  client.patience->deleteLater();
  close(client.fd);
  clients_.erase(found);
}

void InstanceServer::HandOver(InstanceRequest request) {
  waiting_.push_back(request);
  // A handler that runs an event loop of its own (a message box) lets the
  // next request arrive meanwhile: that one follows when it has returned.
  if (handing_) return;
  handing_ = true;
  while (!waiting_.empty()) {
    const InstanceRequest next = waiting_.front();
    waiting_.pop_front();
    handle_(next);
  }
  handing_ = false;
}

}  // namespace app
