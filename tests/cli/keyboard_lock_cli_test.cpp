// Two quorvanectl of different sessions (each with its own runtime folder)
// on one keyboard take turns: while one holds it the other waits, and when
// its wait runs out it names the holder. A lock that cannot be taken says
// why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "device/lock_holder.h"
#include "tests/support/sim_process.h"

namespace {

using testsupport::RunningProgram;
using testsupport::RunResult;

class KeyboardLockCliTest : public ::testing::Test {
 protected:
  KeyboardLockCliTest() : sim_(Path("sim"), "kbd", Path("kbd.state")) {}

  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }
  static std::vector<std::string> Ctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {testsupport::ProgramPath("quorvanectl")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }
  // As session `session` runs it: the same keyboard, a runtime folder and
  // settings of its own.
  std::vector<std::string> Environment(const std::string& session,
                                       const std::string& waitMs = "") const {
    mkdir(Path(session).c_str(), 0700);
    std::vector<std::string> environment = {
        "CORVIAL_SIM_DIR=" + Path("sim"), "XDG_RUNTIME_DIR=" + Path(session),
        "XDG_CONFIG_HOME=" + Path(session) + "/config", "XDG_DATA_HOME=" + Path(session) + "/data",
        "LC_ALL=en_US.UTF-8"};
    if (!waitMs.empty()) environment.push_back("QUORVANE_KEYBOARD_WAIT_MS=" + waitMs);
    return environment;
  }
  std::optional<device::LockHolder> Holder() const {
    return device::FindLockHolder(Path("sim") + "/quorvane-0c45-5004.lock");
  }

  testsupport::TempFolder folder_;
  testsupport::SimProcess sim_;
};

TEST_F(KeyboardLockCliTest, SessionsOfOneKeyboardTakeTurns) {
  // A slow keyboard: reading all of it takes a few seconds.
  ASSERT_EQ(sim_.Control("latency 40"), "");
  RunningProgram first(Ctl({"export", Path("one.fwc")}), Environment("one"));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Holder().has_value(); }));
  const std::optional<device::LockHolder> holder = Holder();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->program, "quorvanectl");

  const RunResult impatient = testsupport::RunProgram(Ctl({"profile"}), Environment("two", "100"));
  EXPECT_EQ(impatient.status, 1);
  EXPECT_EQ(impatient.err, "quorvanectl: another program is using the keyboard (" +
                               device::DescribeLockHolder(*holder) +
                               "); try again when it has finished\n");

  // One that waits long enough runs once the first has finished.
  RunningProgram patient(Ctl({"export", Path("three.fwc")}), Environment("three"));
  const RunResult firstRun = first.Wait();
  EXPECT_EQ(firstRun.status, 0) << firstRun.err;
  const RunResult patientRun = patient.Wait();
  EXPECT_EQ(patientRun.status, 0) << patientRun.err;
  EXPECT_EQ(patientRun.err, "");
}

TEST_F(KeyboardLockCliTest, ALockThatCannotBeTakenIsNamed) {
  const std::string path = Path("sim") + "/quorvane-0c45-5004.lock";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  const RunResult run = testsupport::RunProgram(Ctl({"profile"}), Environment("one"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorvanectl: the lock that keeps programs apart on the keyboard cannot be used (" +
                path + " is not a regular file)\n");
}

}  // namespace
