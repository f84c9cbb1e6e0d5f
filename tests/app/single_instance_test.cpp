// One program per user: the first holds the lock and listens, a later start
// hands its request over, and nothing a killed program left stops the next.
#include "app/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include "app/start_options.h"
#include "tests/support/sim_process.h"

namespace {

using app::InstanceRequest;
using app::SendResult;
using app::SingleInstance;
using std::chrono::milliseconds;

// The fixture only supplies the temporary folder that holds the lock file and socket.
class SingleInstanceTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder;
};

// The first claim creates a socket that only its owner may read or write. A second object on the
// same folder then sees kRunning.
TEST_F(SingleInstanceTest, TheFirstRunsALaterStartHandsItsRequestOver) {
  SingleInstance first(folder.path());
  ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);
  struct stat info;
  ASSERT_EQ(stat(first.socketPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  SingleInstance second(folder.path());
  EXPECT_EQ(second.TryClaim(), SingleInstance::Claim::kRunning);
  for (InstanceRequest request :
       {InstanceRequest::kOpen, InstanceRequest::kKill, InstanceRequest::kReload}) {
    // The sender runs on its own thread because it waits for the answer, while Accept must be
    // called here. Up to 500 polls with 2 ms sleeps give the request about a second to arrive,
    // since Accept returns nothing while none is pending.
    auto sent = std::async(std::launch::async,
                           [&] { return app::SendToRunningInstance(folder.path(), request); });
    std::optional<InstanceRequest> received;
    for (int i = 0; i < 500 && !received; ++i) {
      received = first.Accept();
      if (!received) std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_EQ(received, request);
    // get() is called only after Accept has taken the request, so kDelivered confirms the sender
    // got its answer.
    EXPECT_EQ(sent.get(), SendResult::kDelivered);
  }
}

TEST_F(SingleInstanceTest, WithNobodyRunningNothingIsSentAndTheNextStartRuns) {
  EXPECT_EQ(app::SendToRunningInstance(folder.path(), InstanceRequest::kKill),
            SendResult::kNoInstance);
  {
    SingleInstance first(folder.path());
    ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);
  }
  // Released at Close: the next one runs, and a request finds nobody.
  EXPECT_EQ(app::SendToRunningInstance(folder.path(), InstanceRequest::kOpen),
            SendResult::kNoInstance);
  SingleInstance next(folder.path());
  EXPECT_EQ(next.TryClaim(), SingleInstance::Claim::kFirst);
}

TEST_F(SingleInstanceTest, AKilledProgramLeavesNothingThatStopsTheNextStart) {
  // The child claims the folder and then blocks in pause() until it is killed. It exits with
  // status 1 if its claim is refused.
  const pid_t child = fork();
  if (child == 0) {
    SingleInstance dying(folder.path());
    if (dying.TryClaim() != SingleInstance::Claim::kFirst) _exit(1);
    pause();
    _exit(0);
  }
  SingleInstance probe(folder.path());
  // The socket appearing shows the child has claimed, so the probe's claim must report kRunning.
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    struct stat info;
    return stat(probe.socketPath().c_str(), &info) == 0;
  }));
  EXPECT_EQ(probe.TryClaim(), SingleInstance::Claim::kRunning);
  // SIGKILL skips the child's destructor. waitpid reaps it so it is surely gone before the checks
  // below.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  // Its lock file and socket are still there; neither holds anyone back.
  struct stat info;
  ASSERT_EQ(stat(probe.socketPath().c_str(), &info), 0);
  // The stale socket file is still there, yet the result is kNoInstance rather than kNoAnswer,
  // because nothing holds the lock any more.
  EXPECT_EQ(app::SendToRunningInstance(folder.path(), InstanceRequest::kOpen),
            SendResult::kNoInstance);
  EXPECT_EQ(probe.TryClaim(), SingleInstance::Claim::kFirst);
  auto sent = std::async(std::launch::async, [&] {
    return app::SendToRunningInstance(folder.path(), InstanceRequest::kOpen);
  });
  std::optional<InstanceRequest> received;
  for (int i = 0; i < 500 && !received; ++i) {
    received = probe.Accept();
    if (!received) std::this_thread::sleep_for(milliseconds(2));
  }
  EXPECT_EQ(received, InstanceRequest::kOpen);
  EXPECT_EQ(sent.get(), SendResult::kDelivered);
}

// Holding flock on the instance's lock file without a socket looks like a program still starting.
// With a 100 ms limit, the send gives up with kNoAnswer instead of kNoInstance.
TEST_F(SingleInstanceTest, AProgramStillStartingIsAskedAgainUntilItListens) {
  // It holds the lock but does not listen yet, as one still initialising.
  const std::string lock = folder.path() + "/" + app::kInstanceName + ".lock";
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_EQ(app::SendToRunningInstance(folder.path(), InstanceRequest::kOpen, milliseconds(100)),
            SendResult::kNoAnswer);
  // Closing the descriptor releases the flock.
  close(fd);
}

TEST_F(SingleInstanceTest, GarbageOnTheSocketIsAnsweredAndIgnored) {
  SingleInstance first(folder.path());
  ASSERT_EQ(first.TryClaim(), SingleInstance::Claim::kFirst);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, first.socketPath().c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // This is a raw client writing a line that is not a request, to see how the listener treats
  // unknown input.
  ASSERT_EQ(write(fd, "FORMAT C:\n", 10), 10);
  std::optional<InstanceRequest> received;
  for (int i = 0; i < 50; ++i) {
    received = first.Accept();
    std::this_thread::sleep_for(milliseconds(2));
  }
  EXPECT_FALSE(received);
  // The buffer is zeroed and read stops one byte short, so the answer stays NUL-terminated for
  // EXPECT_STREQ.
  char answer[16] = {};
  EXPECT_GT(read(fd, answer, sizeof answer - 1), 0);
  EXPECT_STREQ(answer, "error\n");
  close(fd);
}

TEST(StartOptionsTest, SwitchesInAnyCaseAndTheirLinuxSpellings) {
  // Each row gives the arguments and the four flags expected. Unknown switches and "-platform
  // offscreen" set nothing, "/Start /Kill" sets both, and spelling and case vary.
  const struct {
    std::vector<std::string> arguments;
    bool kill, start, help, version;
  } cases[] = {
      {{}, false, false, false, false},
      {{"/Kill"}, true, false, false, false},
      {{"/KILL"}, true, false, false, false},
      {{"--kill"}, true, false, false, false},
      {{"/start"}, false, true, false, false},
      {{"/Start", "/Kill"}, true, true, false, false},
      {{"--start", "-platform", "offscreen"}, false, true, false, false},
      {{"--help"}, false, false, true, false},
      {{"--version", "/unknown"}, false, false, false, true},
  };
  for (const auto& c : cases) {
    const app::StartOptions options = app::ParseStartOptions(c.arguments);
    EXPECT_EQ(options.kill, c.kill);
    EXPECT_EQ(options.start, c.start);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
  }
}

}  // namespace
