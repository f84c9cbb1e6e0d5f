// The running program's side of the instance socket: clients that say
// nothing, say it slowly or say nonsense never hold up the window's thread
// or the requests of others.
#include "app/instance_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "tests/support/sim_process.h"

namespace {

using app::InstanceRequest;
using app::InstanceServer;
using app::SendResult;
using app::SingleInstance;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs the window's thread (this one) until `done`, for at most `seconds`.
bool Serve(const std::function<bool()>& done, double seconds = 3.0) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void ServeFor(milliseconds time) {
  const auto until = Clock::now() + time;
  Serve([&] { return Clock::now() >= until; });
}

// A client that writes what the test says, when it says.
class RawClient {
 public:
  explicit RawClient(const std::string& socketPath)
      : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  bool Write(const std::string& bytes) {
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  void EndWriting() { shutdown(fd_, SHUT_WR); }
  // Whether the program has closed the connection; what it answered is
  // collected in answer().
  bool Ended() {
    while (!ended_) {
      char bytes[64];
      const ssize_t n = recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT);
      if (n > 0) {
        answer_.append(bytes, static_cast<std::size_t>(n));
      } else {
        ended_ = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        if (!ended_) break;
      }
    }
    return ended_;
  }
  const std::string& answer() const { return answer_; }

 private:
  int fd_;
  bool connected_ = false;
  bool ended_ = false;
  std::string answer_;
};

class InstanceServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(instance.TryClaim(), SingleInstance::Claim::kFirst); }

  void StartServer(InstanceServer::Limits limits = {}) {
    server = std::make_unique<InstanceServer>(
        instance, [this](InstanceRequest request) { handled.push_back(request); }, limits);
  }

  // Sends `request` as a later start does, serving meanwhile; how long the
  // answer took goes to `took`.
  SendResult Send(InstanceRequest request, Clock::duration* took = nullptr) {
    const auto asked = Clock::now();
    auto sent = std::async(std::launch::async, [&] {
      return app::SendToRunningInstance(folder.path(), request, milliseconds(100));
    });
    Serve([&] { return sent.wait_for(milliseconds(0)) == std::future_status::ready; }, 10);
    if (took != nullptr) *took = Clock::now() - asked;
    return sent.get();
  }

  testsupport::TempFolder folder;
  SingleInstance instance{folder.path()};
  std::unique_ptr<InstanceServer> server;
  std::vector<InstanceRequest> handled;
};

TEST_F(InstanceServerTest, SilentClientsHoldNothingUpAndAreDroppedAfterAMoment) {
  StartServer();
  // More of them than a backlog of 8 held, all there before the program
  // gets to them.
  std::vector<std::unique_ptr<RawClient>> silent;
  for (int i = 0; i < 12; ++i) {
    silent.push_back(std::make_unique<RawClient>(instance.socketPath()));
    ASSERT_TRUE(silent.back()->connected()) << i;
  }

  // Answered as if nobody else were there, not after the silent ones.
  Clock::duration took{};
  EXPECT_EQ(Send(InstanceRequest::kPing, &took), SendResult::kDelivered);
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(Send(InstanceRequest::kOpen, &took), SendResult::kDelivered);
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(handled, std::vector<InstanceRequest>{InstanceRequest::kOpen});

  for (auto& client : silent) {
    EXPECT_TRUE(Serve([&] { return client->Ended(); }));
    EXPECT_EQ(client->answer(), "error\n");
  }
}

TEST_F(InstanceServerTest, RequestsAreHandledOneAtATimeInTheOrderTheyArrived) {
  std::vector<std::string> log;
  RawClient first(instance.socketPath()), second(instance.socketPath()),
      third(instance.socketPath());
  server = std::make_unique<InstanceServer>(instance, [&](InstanceRequest request) {
    const std::string word(app::RequestWord(request));
    log.push_back(word + " begins");
    if (request == InstanceRequest::kReload) {
      // As a message box would: an event loop of its own, in which the
      // next requests arrive (the later client before the earlier one).
      EXPECT_TRUE(second.Write("OPEN\n"));
      EXPECT_TRUE(Serve([&] { return second.Ended(); }));
      EXPECT_TRUE(first.Write("KILL\n"));
      EXPECT_TRUE(Serve([&] { return first.Ended(); }));
    }
    log.push_back(word + " ends");
  });
  ServeFor(milliseconds(50));
  ASSERT_TRUE(third.Write("RELOAD\n"));
  EXPECT_TRUE(Serve([&] { return log.size() == 6; }));
  EXPECT_EQ(log, (std::vector<std::string>{"RELOAD begins", "RELOAD ends", "OPEN begins",
                                           "OPEN ends", "KILL begins", "KILL ends"}));
  for (RawClient* client : {&first, &second, &third}) {
    EXPECT_TRUE(client->Ended());
    EXPECT_EQ(client->answer(), "ok\n");
  }
}

TEST_F(InstanceServerTest, EachLineIsJudgedAsSoonAsItIsWhole) {
  // Patience far beyond the wait: every answer comes from the line itself.
  StartServer({std::chrono::seconds(30), 32});
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    bool endWriting;
    const char* answer;
    std::vector<InstanceRequest> handled;
  } cases[] = {
      {"a line in pieces", {"REL", "OA", "D\n"}, false, "ok\n", {InstanceRequest::kReload}},
      {"more after the line", {"KILL\nOPEN\n"}, false, "ok\n", {InstanceRequest::kKill}},
      {"an unknown word", {"FORMAT C:\n"}, false, "error\n", {}},
      {"a word in lower case", {"open\n"}, false, "error\n", {}},
      {"an empty line", {"\n"}, false, "error\n", {}},
      {"a line too long", {std::string(65, 'O') + "\n"}, false, "error\n", {}},
      {"a line that never ends",
       {std::string(100, 'O'), std::string(4000, 'O')},
       false,
       "error\n",
       {}},
      {"the end before the line's end", {"OPEN"}, true, "error\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    handled.clear();
    RawClient client(instance.socketPath());
    ASSERT_TRUE(client.connected());
    for (const std::string& piece : c.pieces) {
      ServeFor(milliseconds(20));
      client.Write(piece);  // the program may already have closed it
    }
    if (c.endWriting) client.EndWriting();
    EXPECT_TRUE(Serve([&] { return client.Ended(); }));
    EXPECT_EQ(client.answer(), c.answer);
    EXPECT_EQ(handled, c.handled);
  }
}

TEST_F(InstanceServerTest, TooManyWaitingClientsPushTheOldestOut) {
  StartServer({std::chrono::seconds(30), 4});
  std::vector<std::unique_ptr<RawClient>> silent;
  for (int i = 0; i < 6; ++i) {
    silent.push_back(std::make_unique<RawClient>(instance.socketPath()));
    ServeFor(milliseconds(10));
  }
  EXPECT_TRUE(Serve([&] { return silent[0]->Ended() && silent[1]->Ended(); }));
  for (int i = 2; i < 6; ++i) EXPECT_FALSE(silent[static_cast<std::size_t>(i)]->Ended()) << i;
  // A newcomer still gets its answer, pushing out the next oldest.
  EXPECT_EQ(Send(InstanceRequest::kPing), SendResult::kDelivered);
  EXPECT_TRUE(silent[2]->Ended());
  EXPECT_FALSE(silent[3]->Ended());
}

}  // namespace
