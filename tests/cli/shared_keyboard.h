// One simulated keyboard process shared by every case of a suite, reset
// between cases with the simulator's `load`, and quorvanectl run against it
// as a user runs it, with the reply time-out shortened so that lost replies
// cost little.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/sim_process.h"

namespace clitest {

class SharedKeyboard {
 public:
  SharedKeyboard() : sim_(folder_.path() + "/sim", "kbd", folder_.path() + "/kbd.state") {
    // A runtime folder of its own: the keyboard lock is not shared with
    // other tests running at the same time.
    mkdir(Path("run").c_str(), 0700);
  }

  const std::string& folder() const { return folder_.path(); }
  const testsupport::SimProcess& sim() const { return sim_; }
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  std::vector<std::string> Environment() const {
    return {"CORVIAL_SIM_DIR=" + Path("sim"),
            "XDG_DATA_HOME=" + Path("data"),
            "XDG_CONFIG_HOME=" + Path("config"),
            "XDG_RUNTIME_DIR=" + Path("run"),
            "LC_ALL=en_US.UTF-8",
            "QUORVANE_REPLY_TIMEOUT_MS=40"};
  }
  std::vector<std::string> Command(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {testsupport::ProgramPath("quorvanectl")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }
  testsupport::RunResult Ctl(const std::vector<std::string>& arguments) const {
    return testsupport::RunProgram(Command(arguments), Environment());
  }

  // The keyboard's whole state, as the simulator dumps it.
  std::string Dump() const { return sim_.Control("dump"); }
  // Saves the keyboard's state under `name`, to come back to with Restore.
  void Save(const std::string& name) const {
    std::string state;
    ASSERT_EQ(platform::ReadWholeFile(Path("kbd.state"), &state), platform::ReadStatus::kOk);
    ASSERT_TRUE(platform::ReplaceFileAtomically(Path(name), state));
  }
  // Back to a saved state, plugged in, without faults.
  void Restore(const std::string& name) const {
    ASSERT_EQ(sim_.Control("clear-faults"), "");
    ASSERT_EQ(sim_.Control("plug"), "");
    ASSERT_EQ(sim_.Control("load " + Path(name)), "");
  }
  // Configuration requests the keyboard has received so far.
  long Received() const {
    const std::string stats = sim_.Control("stats");
    return std::stol(stats.substr(stats.find('=') + 1));
  }

 private:
  testsupport::TempFolder folder_;
  testsupport::SimProcess sim_;
};

}  // namespace clitest
