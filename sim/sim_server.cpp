/*
 * Serves a SimKeyboard over Unix sockets from one poll() loop. Start refuses paths another live
 * simulator still answers on, clears leftovers, opens the control listener and plugs the keyboard
 * folder in. Each pass of Run rebuilds the poll set from the wake eventfd, the optional stop
 * descriptor, control sockets and, while plugged, each interface's listener and clients. It
 * dispatches ready descriptors until one is opened or closed. Configuration reports go to the
 * keyboard, replies are broadcast to every client of that interface, and state changes are written
 * to the state file. Control lines become commands, run at once or deferred by `after`.
 */
#include "sim/sim_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "sim/state_file.h"
#include "sim/unix_socket.h"

namespace sim {
namespace {

// A control line longer than this is not a command of ours.
constexpr size_t kMaxControlLine = 4096;
// Room to notice an oversized report: it is handed on at this size.
constexpr size_t kReceiveBuffer = 512;

// Splits microseconds into seconds and nanoseconds, e.g. 1500000 becomes {1, 500000000}; nanosleep
// writes the time still left back into `wait`, so a sleep cut short by a signal resumes for only
// the remainder.
void SleepMicroseconds(int us) {
  timespec wait{us / 1000000, static_cast<long>(us % 1000000) * 1000};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// A stream send may write only part of the text, so the loop sends the rest until all of it is
// out. MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A zero or failed
// send other than EINTR gives false; on a control client the SO_SNDTIMEO set at accept bounds each
// blocking send.
bool SendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A path counts as live only when a connect to it succeeds, that is, some process still listens
// there; a socket file left by a killed process refuses the connection and reads as not live.
bool IsLive(const std::string& path, int type) {
  std::string ignored;
  int fd = ConnectUnix(path, type, &ignored);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Rejects an empty name, a leading dot and any slash, so the name is one non-hidden entry directly
// inside config_.dir.
bool ValidName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

}  // namespace

SimServer::SimServer(ServerConfig config, SimKeyboard keyboard)
    : config_(std::move(config)), keyboard_(std::move(keyboard)) {
  paths_ = KeyboardFolderPaths(config_.dir, config_.name);
  // Without an explicit control path the socket sits beside the keyboard folder as .NAME.control.
  controlPath_ = config_.controlPath.empty()
                     ? KeyboardFolderPaths(config_.dir, "." + config_.name + ".control").folder
                     : config_.controlPath;
  // Created here but checked only in Start, so a failure surfaces as a Start error; non-blocking,
  // so a write from Stop never waits.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SimServer::~SimServer() {
  Shutdown();
  // Shutdown leaves the eventfd open, so it is closed here after it.
  CloseFd(wakeFd_);
}

bool SimServer::Start(std::string* error) {
  if (!ValidName(config_.name)) {
    *error = "bad keyboard name '" + config_.name + "'";
    return false;
  }
  if (wakeFd_ < 0) {
    *error = std::string("cannot create an eventfd: ") + std::strerror(errno);
    return false;
  }
  // The liveness probe must come before RemoveTree, or a second simulator would delete the folder
  // of one still serving.
  if (!EnsureDirectory(config_.dir, error)) return false;
  // A folder or control socket nobody answers on was left by a killed run.
  if (IsLive(controlPath_, SOCK_STREAM) ||
      IsLive(paths_.folder + "/" + Interface(kConfigIndex).file, SOCK_SEQPACKET)) {
    *error = "another simulator is serving " + paths_.folder;
    return false;
  }
  if (!RemoveTree(paths_.folder, error) || !RemoveTree(paths_.preparing, error) ||
      !RemoveTree(paths_.leaving, error)) {
    return false;
  }
  struct stat info;
  // lstat does not follow links, so anything at the control path that is not a socket makes Start
  // fail instead of being removed.
  if (::lstat(controlPath_.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      *error = controlPath_ + " exists and is not a socket";
      return false;
    }
    ::unlink(controlPath_.c_str());
  }
  controlListener_ = ListenUnix(controlPath_, SOCK_STREAM, error, 0600);
  if (controlListener_ < 0) return false;
  // Set only once listening succeeded, so Shutdown never unlinks a path this server did not
  // create; a later trace or plug failure still has the socket removed by the destructor's
  // Shutdown.
  ownsControlPath_ = true;
  if (!config_.tracePath.empty() && !trace_.Open(config_.tracePath, error)) return false;
  return Plug(error);
}

void SimServer::Stop() {
  // Adding to the eventfd counter makes it readable, which Run's poll sees as a kWake source;
  // nothing else of the server is touched from the calling thread.
  uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // Already signalled: the counter is far from overflowing otherwise.
  }
}

void SimServer::Run(int stopFd) {
  // The pollfd and Source vectors are rebuilt on every pass and stay index-aligned, so fds[i] is
  // dispatched with sources[i]; POLLRDHUP also reports a peer that shut down its writing side.
  std::vector<pollfd> fds;
  std::vector<Source> sources;
  auto add = [&](int fd, Source source) {
    fds.push_back({fd, POLLIN | POLLRDHUP, 0});
    sources.push_back(source);
  };
  while (!quit_) {
    fds.clear();
    sources.clear();
    add(wakeFd_, {SourceKind::kWake});
    if (stopFd >= 0) add(stopFd, {SourceKind::kStop});
    if (controlListener_ >= 0) add(controlListener_, {SourceKind::kControlListener});
    for (size_t i = 0; i < controlClients_.size(); ++i) {
      add(controlClients_[i].fd, {SourceKind::kControl, 0, i});
    }
    if (plugged_) {
      for (int interface = 0; interface < kInterfaceCount; ++interface) {
        add(listeners_[interface], {SourceKind::kListener, interface});
        for (size_t i = 0; i < clients_[interface].size(); ++i) {
          add(clients_[interface][i].fd, {SourceKind::kClient, interface, i});
        }
      }
    }
    // No time-out: the loop wakes only on a descriptor, so the eventfd and stopFd are the ways in
    // from outside.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "quorvane-simkbd: poll: %s\n", std::strerror(errno));
      break;
    }
    topologyChanged_ = false;
    // Dispatching stops once a handler opens or closes a descriptor, because later sources may
    // name clients that were erased or shifted; poll is level-triggered, so readiness left
    // unhandled is reported again on the next pass.
    for (size_t i = 0; i < fds.size() && !quit_ && !topologyChanged_; ++i) {
      if (fds[i].revents != 0) Dispatch(sources[i], fds[i].revents);
    }
  }
  Shutdown();
}

void SimServer::Dispatch(const Source& source, short events) {
  switch (source.kind) {
    case SourceKind::kWake:
    case SourceKind::kStop:
      quit_ = true;
      return;
    case SourceKind::kControlListener:
      AcceptClients(controlListener_, &controlClients_, true);
      return;
    case SourceKind::kControl:
      ReadControl(source.index);
      return;
    case SourceKind::kListener:
      AcceptClients(listeners_[source.interface], &clients_[source.interface], false);
      return;
    case SourceKind::kClient:
      ReadInterface(source.interface, source.index, events);
      return;
  }
}

// Takes connections until accept4 fails; each new client marks the poll set stale so the next pass
// watches it.
void SimServer::AcceptClients(int listener, std::vector<Client>* clients, bool control) {
  for (;;) {
    // Control clients block on send (with a time-out) so a long dump goes out
    // whole; report clients never block the keyboard.
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | (control ? 0 : SOCK_NONBLOCK));
    if (fd < 0) break;
    if (control) {
      // Five seconds per send: a control client that stops reading stalls the single thread at
      // most that long per blocked send before SendAll gives up and the client is closed.
      timeval timeout{5, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    }
    clients->push_back({fd, {}});
    topologyChanged_ = true;
  }
}

void SimServer::CloseClient(std::vector<Client>* clients, size_t index) {
  // Erasing shifts the later clients down one place, so callers that loop over clients walk
  // backwards or stop after a close.
  CloseFd((*clients)[index].fd);
  clients->erase(clients->begin() + static_cast<std::ptrdiff_t>(index));
  topologyChanged_ = true;
}

void SimServer::ReadInterface(int interface, size_t index, short events) {
  auto& clients = clients_[interface];
  uint8_t buffer[kReceiveBuffer];
  ssize_t n = -1;
  // When poll reports only a hang-up, n stays -1 and the client is closed without reading.
  if (events & POLLIN) {
    // MSG_TRUNC makes recv return the datagram's real length even when it exceeds the buffer, e.g.
    // n = 600 with 512 bytes kept; the span below is clamped to the buffer for that reason.
    n = ::recv(clients[index].fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  }
  bool hungUp = (events & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
  // A zero-length read is a hang-up only when poll says so; otherwise it
  // was an empty report.
  if (n < 0 || (n == 0 && hungUp)) {
    CloseClient(&clients, index);
    return;
  }
  std::span<const uint8_t> report(buffer, std::min(static_cast<size_t>(n), sizeof buffer));
  if (interface == kConfigIndex) {
    HandleConfigReport(report);
  } else if (interface == kIndicatorIndex) {
    HandleIndicatorReport(report);
  }
  // The consumer interface only sends; anything written to it is dropped.
}

// Order matters: the report is counted first so RunDeferred matches commands due at this count,
// and they run before the keyboard sees the report, so an injected fault applies to it. State is
// saved before the reply goes out, and the unplug comes last so the reply still reaches the
// clients.
void SimServer::HandleConfigReport(std::span<const uint8_t> report) {
  ++received_;
  trace_.ToKeyboard(Interface(kConfigIndex).file, report);
  RunDeferred();
  ConfigResponse response = keyboard_.HandleConfigReport(report.data(), report.size());
  if (response.changed) SaveState();
  if (!response.reply.empty()) {
    // The delay is slept on the only thread, so no other client or control command is served
    // meanwhile.
    if (response.delayUs > 0) SleepMicroseconds(response.delayUs);
    // Logged first, so that whoever has the reply also finds it in the trace.
    trace_.FromKeyboard(Interface(kConfigIndex).file, response.reply);
    Broadcast(kConfigIndex, response.reply);
    ++replied_;
  }
  if (response.unplug || response.bootMode) Unplug();
}

void SimServer::HandleIndicatorReport(std::span<const uint8_t> report) {
  trace_.ToKeyboard(Interface(kIndicatorIndex).file, report);
  // Compared before and after so the state file is rewritten only when the report changed the
  // indicator; indicator reports get no reply.
  std::vector<uint8_t> before = keyboard_.Indicator();
  keyboard_.HandleIndicatorReport(report.data(), report.size());
  if (keyboard_.Indicator() != before) SaveState();
}

void SimServer::Broadcast(int interface, std::span<const uint8_t> report) {
  auto& clients = clients_[interface];
  // A client whose connect() has returned is connected, as an opened hidraw
  // file is: take it in before the report goes out.
  AcceptClients(listeners_[interface], &clients, false);
  // Walks from the back so CloseClient's erase does not shift clients still to be visited;
  // MSG_DONTWAIT keeps a full socket from blocking the loop.
  for (size_t i = clients.size(); i-- > 0;) {
    ssize_t n = ::send(clients[i].fd, report.data(), report.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A client that stopped reading loses reports, as with a full hidraw
    // queue; one that went away is dropped.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) CloseClient(&clients, i);
  }
}

void SimServer::ReadControl(size_t index) {
  Client& client = controlClients_[index];
  char buffer[1024];
  ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) {
    CloseClient(&controlClients_, index);
    return;
  }
  // Lines may arrive split over reads, so bytes collect in client.input and only complete lines
  // run; a partial tail waits for the next read, and each line run gets one reply line in order.
  client.input.append(buffer, static_cast<size_t>(n));
  size_t end;
  std::vector<std::string> lines;
  while ((end = client.input.find('\n')) != std::string::npos) {
    lines.push_back(client.input.substr(0, end));
    client.input.erase(0, end + 1);
  }
  // Checked on what remains after complete lines are taken out, so only an unterminated line over
  // kMaxControlLine bytes closes the client, after its complete lines are answered.
  bool tooLong = client.input.size() > kMaxControlLine;
  int fd = client.fd;
  bool ok = true;
  for (const auto& line : lines) {
    // SendAll is evaluated before `&& ok`, so later lines are still run and answered after one
    // send fails, while ok keeps the failure.
    ok = SendAll(fd, ExecuteControl(line) + "\n") && ok;
    // A quit leaves the remaining lines of this read unrun.
    if (quit_) break;
  }
  if (tooLong) {
    SendAll(fd, "error line too long\n");
    ok = false;
  }
  // A command may have unplugged and so changed the set; find the client again.
  if (!ok) {
    for (size_t i = 0; i < controlClients_.size(); ++i) {
      if (controlClients_[i].fd == fd) CloseClient(&controlClients_, i);
    }
  }
  // Marked stale unconditionally since any command may have opened or closed descriptors.
  topologyChanged_ = true;
}

void SimServer::RunDeferred() {
  std::vector<ControlCommand> due;
  for (auto it = deferred_.begin(); it != deferred_.end();) {
    if (it->due != received_) {
      ++it;
      continue;
    }
    // Due commands are moved out first and run afterwards, so Execute never runs while deferred_
    // is being erased from; they keep the order they were given in.
    due.push_back(std::move(it->command));
    it = deferred_.erase(it);
  }
  // Nothing can fail here: events only fail unplugged, and a report just came in.
  for (const auto& command : due) Execute(command, true);
}

std::string SimServer::ExecuteControl(std::string_view line) {
  std::string error;
  auto command = ParseControlCommand(line, &error);
  // A parse error is answered with one error line; the client stays connected.
  if (!command) return "error " + error;
  return Execute(*command, false);
}

std::string SimServer::Execute(const ControlCommand& command, bool deferred) {
  using Kind = ControlCommand::Kind;
  std::string error;
  Faults& faults = keyboard_.faults();
  // Every branch returns one line starting with ok or error; fault counts replace the current ones
  // rather than adding to them.
  switch (command.kind) {
    case Kind::kPlug:
      if (!Plug(&error)) return "error " + error;
      return "ok";
    case Kind::kUnplug:
      // The report that is arriving is lost, as with `unplug-after 1`.
      if (deferred) {
        faults.unplugAfterReports = 1;
      } else {
        Unplug();
      }
      return "ok";
    case Kind::kEvent: {
      if (!plugged_) return "error the keyboard is unplugged";
      auto report = SimKeyboard::ConsumerReport(command.code);
      trace_.FromKeyboard(Interface(kConsumerIndex).file, report);
      Broadcast(kConsumerIndex, report);
      return "ok";
    }
    case Kind::kDrop:
      faults.dropReplies = command.count;
      return "ok";
    case Kind::kRefuseBoot:
      faults.refusedBootRequests = command.count;
      return "ok";
    case Kind::kWrong:
      faults.wrongCommandReplies = command.count;
      return "ok";
    case Kind::kErrorStatus:
      faults.errorStatus = command.status;
      faults.errorStatusReplies = command.count;
      return "ok";
    case Kind::kLatency:
      faults.latencyUs = command.latencyUs;
      return "ok";
    case Kind::kUnplugAfter:
      // Zero or less stores -1, the Faults default, instead of a count.
      faults.unplugAfterReports = command.count > 0 ? command.count : -1;
      return "ok";
    case Kind::kClearFaults:
      faults = Faults{};
      // A clear run by `after` keeps the other pending commands, since RunDeferred has already
      // taken this one off the list; a direct clear drops them too.
      if (!deferred) deferred_.clear();
      return "ok";
    case Kind::kDump:
      return "ok " + keyboard_.DumpJson();
    case Kind::kStats:
      return "ok received=" + std::to_string(received_) + " replied=" + std::to_string(replied_);
    case Kind::kConfig:
      return keyboard_.ConfigOpen() ? "ok open" : "ok closed";
    case Kind::kQuit:
      quit_ = true;
      return "ok";
    case Kind::kAfter:
      // Due is counted from reports received so far: `after 3` given at received_ 10 runs its
      // command as report 13 arrives.
      deferred_.push_back({received_ + command.count, *command.deferred});
      return "ok";
    case Kind::kLoad:
      return Load(command.path);
  }
  return "error unknown command";
}

bool SimServer::Plug(std::string* error) {
  // Plugging twice does nothing. Plugging clears boot mode, so a keyboard that left through its
  // boot loader returns in normal mode, and onPlugged is told the folder only after the sockets
  // exist.
  if (plugged_) return true;
  if (!PlugFolder(paths_, &listeners_, error)) return false;
  plugged_ = true;
  topologyChanged_ = true;
  keyboard_.LeaveBootMode();
  if (config_.onPlugged) config_.onPlugged(paths_.folder);
  return true;
}

void SimServer::Unplug() {
  if (!plugged_) return;
  std::string error;
  // Away from the watched name first, so the library sees it go at once.
  bool renamed = RemoveTree(paths_.leaving, &error) &&
                 ::rename(paths_.folder.c_str(), paths_.leaving.c_str()) == 0;
  for (int& fd : listeners_) CloseFd(fd);
  for (auto& clients : clients_) {
    for (auto& client : clients) CloseFd(client.fd);
    clients.clear();
  }
  // A failed removal is only logged; the server still counts as unplugged.
  if (!RemoveTree(renamed ? paths_.leaving : paths_.folder, &error)) {
    std::fprintf(stderr, "quorvane-simkbd: %s\n", error.c_str());
  }
  plugged_ = false;
  topologyChanged_ = true;
}

void SimServer::Shutdown() {
  // Runs at the end of Run and again from the destructor; the second time nothing is plugged, no
  // clients remain and ownsControlPath_ is false, so nothing is unlinked.
  Unplug();
  for (auto& client : controlClients_) CloseFd(client.fd);
  controlClients_.clear();
  CloseFd(controlListener_);
  if (ownsControlPath_) ::unlink(controlPath_.c_str());
  ownsControlPath_ = false;
}

std::string SimServer::Load(const std::string& path) {
  std::string content;
  std::string error;
  ReadStatus status = ReadWholeFile(path, &content, &error);
  if (status == ReadStatus::kMissing) return "error no state file " + path;
  if (status != ReadStatus::kOk) return "error " + error;
  // Warnings are printed but do not stop the load; only a text with no state field at all fails.
  std::string warnings;
  auto loaded = SimKeyboard::LoadText(content, &warnings);
  for (size_t start = 0; start < warnings.size();) {
    // A missing newline gives npos, clamped to the size, so a last line without a newline is
    // printed too.
    size_t end = std::min(warnings.find('\n', start), warnings.size());
    std::fprintf(stderr, "quorvane-simkbd: warning: %s: %s\n", path.c_str(),
                 warnings.substr(start, end - start).c_str());
    start = end + 1;
  }
  if (!loaded) return "error " + path + " holds no keyboard state";
  // As a fresh start on that file would be: no faults, nothing pending, the
  // configuration bracket closed.
  keyboard_ = std::move(*loaded);
  deferred_.clear();
  // Written out at once so the state file matches the loaded keyboard.
  SaveState();
  return "ok";
}

void SimServer::SaveState() {
  if (config_.statePath.empty()) return;
  std::string error;
  // A failed write is only warned about; the next change writes the whole state again.
  if (!WriteFileAtomically(config_.statePath, keyboard_.SaveText(), &error)) {
    std::fprintf(stderr, "quorvane-simkbd: warning: state not saved: %s\n", error.c_str());
  }
}

}  // namespace sim
