// One Quorvane per user. The first program to start holds a lock file with
// flock (the kernel releases it when the process dies, so a crash never
// leaves a stale lock) and listens on a Unix socket beside it (mode 0600, in
// the user's runtime folder). A later start finds the lock held and hands
// its request to the running program over the socket instead of running:
// OPEN shows its window, KILL closes it, RELOAD (from quorvanectl after it
// changed the keyboard) makes it read the keyboard again, PING only asks for
// the answer (how quickly the window's thread answers is measured with it).
//
// Standard C++ and POSIX only, so quorvanectl can tell the tray program too.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

inline constexpr const char* kInstanceName = "PX42T07B-1_M710LTX_204-Q";

enum class InstanceRequest { kOpen, kKill, kReload, kPing };

std::string_view RequestWord(InstanceRequest request);
std::optional<InstanceRequest> ParseRequestWord(std::string_view word);

// How long a client may take to send its line before it is given up.
inline constexpr std::chrono::milliseconds kClientPatience{500};
// No word is near this long: a longer line is refused without waiting for
// its end.
inline constexpr std::size_t kMaxRequestLine = 64;

// Puts a client's request line together from bytes however they arrive,
// so a reader never waits for more than is there.
class RequestLineReader {
 public:
  enum class State {
    kReading,  // no line end yet
    kDone,     // a known word: request() holds it
    kRefused,  // an unknown word or a line too long
  };
  // Takes the next bytes; what follows the line's end is ignored.
  State Feed(std::string_view bytes);
  State state() const { return state_; }
  std::optional<InstanceRequest> request() const { return request_; }

 private:
  std::string line_;
  State state_ = State::kReading;
  std::optional<InstanceRequest> request_;
};

// Answers a client "ok" or "error" without waiting (the answer is the first
// thing written to a fresh socket, so its buffer has room); false when the
// client has gone.
bool AnswerClient(int client, bool accepted);

class SingleInstance {
 public:
  // In `folder` (the runtime folder): the lock file and the socket named
  // after the instance.
  explicit SingleInstance(std::string folder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Claim {
    kFirst,     // this process runs: the lock is held, the socket listens
    kRunning,   // another program holds the lock
    kUnusable,  // the folder, lock or socket cannot be used
  };
  // Takes the lock when nobody holds it and starts listening.
  Claim TryClaim(std::string* error = nullptr);

  // The listening socket (non-blocking) to watch for readability; -1 before
  // TryClaim succeeded.
  int ListeningSocket() const { return listener_; }
  // The next waiting client's socket (non-blocking, close-on-exec, the
  // caller's to close); -1 when none waits.
  int AcceptClient();
  // One request from a later start, answered with "ok" so that the sender
  // knows it arrived; none when the caller sent nothing usable. It waits up
  // to kClientPatience for the line: for callers without an event loop, the
  // program itself serves clients with InstanceServer.
  std::optional<InstanceRequest> Accept();

  // Gives up the lock and the socket (the program's Close).
  void Release();

  const std::string& lockPath() const { return lockPath_; }
  const std::string& socketPath() const { return socketPath_; }

 private:
  std::string lockPath_;
  std::string socketPath_;
  int lockFd_ = -1;
  int listener_ = -1;
};

enum class SendResult {
  kDelivered,
  kNoInstance,  // nobody holds the lock: no program runs
  kNoAnswer,    // the program runs but did not take the request in time
};

// Hands `request` to the program that holds the lock in `folder`. A program
// still starting up may not listen yet: it is asked again until `patience`
// has passed.
SendResult SendToRunningInstance(const std::string& folder, InstanceRequest request,
                                 std::chrono::milliseconds patience = std::chrono::seconds(5));

}  // namespace app
