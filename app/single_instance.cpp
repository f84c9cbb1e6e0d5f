/*
 * Keeps one program per runtime folder with an exclusive flock on a lock file plus a Unix stream
 * socket beside it. The process that gets the lock binds the socket; then each Accept reads one
 * request word per client and answers "ok" or "error". A later process finds the lock held,
 * connects, sends its word and waits for "ok", retrying while the first is still starting. Release
 * closes the listener and unlinks its socket before it drops the lock.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace app {
namespace {

constexpr auto kAnswerWait = std::chrono::milliseconds(2000);
constexpr auto kRetryStep = std::chrono::milliseconds(20);

// Reads errno, so it must be called before anything else can change it; it always returns false.
bool Fail(std::string* error, const std::string& what) {
  if (error != nullptr) *error = what + ": " + std::strerror(errno);
  return false;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  *address = {};
  address->sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path of exactly its size is refused, not cut
  // short.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Whether the lock file is held by a process: a test lock that is given back
// at once.
bool LockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Only EWOULDBLOCK means another process holds it; a lock that succeeds here is dropped again by
  // the close.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// Reads the answer line (without its end) within `wait`.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds wait) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    // A poll timeout or error goes back to the top, where the recomputed time left ends the wait
    // at the deadline.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char c = 0;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    // The check comes before the append, so up to 65 characters are kept and the 66th without a
    // newline gives up.
    if (line.size() > 64) return std::nullopt;
    line += c;
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a peer that already closed into an error return, not a SIGPIPE that would
    // end this process.
    const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

RequestLineReader::State RequestLineReader::Feed(std::string_view bytes) {
  // Once the state leaves kReading, the remaining bytes are ignored, including anything after the
  // newline.
  for (const char c : bytes) {
    if (state_ != State::kReading) break;
    if (c == '\n') {
      request_ = ParseRequestWord(line_);
      state_ = request_ ? State::kDone : State::kRefused;
    } else if (line_.size() >= kMaxRequestLine) {
      state_ = State::kRefused;
    } else {
      line_ += c;
    }
  }
  return state_;
}

bool AnswerClient(int client, bool accepted) {
  const std::string_view answer = accepted ? "ok\n" : "error\n";
  for (;;) {
    // MSG_DONTWAIT keeps the answer from blocking on a client that does not read; a short or
    // failed send only returns false.
    const ssize_t n = send(client, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(answer.size());
  }
}

std::string_view RequestWord(InstanceRequest request) {
  switch (request) {
    case InstanceRequest::kOpen:
      return "OPEN";
    case InstanceRequest::kKill:
      return "KILL";
    case InstanceRequest::kReload:
      return "RELOAD";
    case InstanceRequest::kPing:
      return "PING";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::optional<InstanceRequest> ParseRequestWord(std::string_view word) {
  for (InstanceRequest request : {InstanceRequest::kOpen, InstanceRequest::kKill,
                                  InstanceRequest::kReload, InstanceRequest::kPing})
    if (word == RequestWord(request)) return request;
  return std::nullopt;
}

SingleInstance::SingleInstance(std::string folder)
    : lockPath_(folder + "/" + kInstanceName + ".lock"),
      socketPath_(folder + "/" + kInstanceName + ".socket") {}

SingleInstance::~SingleInstance() {
  Release();
}

SingleInstance::Claim SingleInstance::TryClaim(std::string* error) {
  // A second call after a successful claim answers kFirst again without opening anything.
  if (lockFd_ >= 0) return Claim::kFirst;
  const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Fail(error, "cannot open " + lockPath_);
    return Claim::kUnusable;
  }
  // Any failure other than EWOULDBLOCK is reported as unusable, with the reason in `error`.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    if (!held) Fail(error, "cannot lock " + lockPath_);
    close(fd);
    return held ? Claim::kRunning : Claim::kUnusable;
  }
  // The lock is ours, so whatever socket is there was left by a program
  // that died: nobody can be listening on it any more.
  sockaddr_un address;
  if (!FillAddress(socketPath_, &address)) {
    errno = ENAMETOOLONG;
    Fail(error, "cannot use " + socketPath_);
    close(fd);
    return Claim::kUnusable;
  }
  struct stat info;
  // Only a socket is removed; any other file at that path makes the bind fail and the claim
  // unusable.
  if (lstat(socketPath_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(socketPath_.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Mask 0177 makes the bound socket file 0600; umask is process-wide, so it is restored at once.
  const mode_t oldMask = umask(0177);
  const bool bound = listener >= 0 && bind(listener, reinterpret_cast<const sockaddr*>(&address),
                                           sizeof address) == 0;
  umask(oldMask);
  // Room for a burst of clients between two turns of the event loop.
  if (!bound || listen(listener, 64) != 0) {
    Fail(error, "cannot listen on " + socketPath_);
    if (listener >= 0) close(listener);
    close(fd);
    return Claim::kUnusable;
  }
  // The lock lasts as long as this descriptor stays open.
  lockFd_ = fd;
  listener_ = listener;
  return Claim::kFirst;
}

int SingleInstance::AcceptClient() {
  if (listener_ < 0) return -1;
  for (;;) {
    // The listener is non-blocking, so with no client pending this returns -1 at once instead of
    // waiting.
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client >= 0) return client;
    // A client that gave up before it was taken leaves others behind it.
    if (errno != EINTR && errno != ECONNABORTED) return -1;
  }
}

std::optional<InstanceRequest> SingleInstance::Accept() {
  const int client = AcceptClient();
  if (client < 0) return std::nullopt;
  // Only programs of this user may ask (the socket is 0600 in a private
  // folder); a slow or silent one is given up after a moment.
  RequestLineReader reader;
  const auto deadline = std::chrono::steady_clock::now() + kClientPatience;
  while (reader.state() == RequestLineReader::State::kReading) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{client, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    // One byte more than the longest line, so a single read can take a full line and its newline.
    char bytes[kMaxRequestLine + 1];
    const ssize_t n = read(client, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    reader.Feed({bytes, static_cast<std::size_t>(n)});
  }
  // Only a known word gets "ok"; a refused, silent or closed client gets "error", and a failed
  // answer is not retried.
  AnswerClient(client, reader.state() == RequestLineReader::State::kDone);
  close(client);
  return reader.request();
}

void SingleInstance::Release() {
  if (listener_ >= 0) {
    close(listener_);
    // The socket file is unlinked only by the process that bound it, never by one whose claim
    // failed.
    unlink(socketPath_.c_str());
    listener_ = -1;
  }
  if (lockFd_ >= 0) {
    close(lockFd_);  // the flock goes with the last descriptor
    lockFd_ = -1;
  }
}

SendResult SendToRunningInstance(const std::string& folder, InstanceRequest request,
                                 std::chrono::milliseconds patience) {
  const std::string lockPath = folder + "/" + kInstanceName + ".lock";
  const std::string socketPath = folder + "/" + kInstanceName + ".socket";
  sockaddr_un address;
  if (!FillAddress(socketPath, &address)) return SendResult::kNoInstance;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // No lock holder means no instance, at once. A holder that is not listening yet, or that
    // answers anything but "ok", is tried again every 20 ms until `patience` runs out.
    if (!LockHeld(lockPath)) return SendResult::kNoInstance;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      const bool sent = WriteAll(fd, std::string(RequestWord(request)) + "\n");
      // Each connected try can wait up to 2 s for its answer, so the total time can run past
      // `patience`.
      const std::optional<std::string> answer = sent ? ReadLine(fd, kAnswerWait) : std::nullopt;
      close(fd);
      if (answer == "ok") return SendResult::kDelivered;
    } else if (fd >= 0) {
      close(fd);
    }
    // Not listening yet (still starting), or busy: ask again.
    if (std::chrono::steady_clock::now() >= deadline) return SendResult::kNoAnswer;
    std::this_thread::sleep_for(kRetryStep);
  }
}

}  // namespace app
