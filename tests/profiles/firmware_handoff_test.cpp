// Handing the keyboard to a firmware updater with the real libCorvial.so and
// a real simulator process: the backup is taken before the keyboard leaves,
// a keyboard that stays is reported, and the backup is remembered only once
// the keyboard has left.
#include "profiles/firmware_handoff.h"

#include <gtest/gtest.h>

#include <fstream>

#include "device/status_channels.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "tests/support/real_service.h"
#include "tests/support/recording_window.h"
#include "tests/support/sim_process.h"

namespace {

using testsupport::WaitUntil;

std::string Contents(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, &text);
  return text;
}

TEST(FirmwareHandOffTest, BacksUpFirstAndRemembersTheBackupOnlyWhenTheKeyboardLeft) {
  testsupport::RealService& service = testsupport::RealService::Get();
  ASSERT_TRUE(service.loaded());
  testsupport::RecordingWindow window;
  model::ConfigStore store;
  model::DefaultMatrix matrix;
  device::DeviceLink link(service.api());
  const std::string folder = service.folder() + "/handoff";
  profiles::ProfileTransfer transfer(link, store, matrix, window, folder, QUORVANE_PROGRAM_DIR);
  platform::Registry registry(service.folder() + "/handoff.reg");
  settings::ApplicationSettings settings(registry);
  testsupport::SimProcess sim(service.simFolder(), "handoff", service.folder() + "/handoff.state");
  device::StatusChannels channels(link, window);
  channels.Start([&](int count) { transfer.PresenceHandler(count); });
  ASSERT_TRUE(WaitUntil([&] { return transfer.KeyboardPresent(); }));
  ASSERT_TRUE(WaitUntil([&] { return transfer.macroCapacity() > 0; }));
  transfer.ReloadFromDevice(false);
  const std::string before = service.folder() + "/before.fwc";
  ASSERT_EQ(transfer.ReadDeviceToFile(before), 1);

  // A keyboard that does not take the request: backed up, nothing remembered.
  ASSERT_EQ(sim.Control("refuse-boot 1"), "");
  profiles::HandOff refused =
      profiles::HandOverToUpdater(transfer, link, settings, std::chrono::milliseconds(300), 1000);
  EXPECT_EQ(refused.outcome, profiles::HandOff::Outcome::kBootRefused);
  EXPECT_EQ(Contents(refused.backupPath), Contents(before));
  EXPECT_EQ(profiles::PendingHandOffBackup(settings), "");
  EXPECT_EQ(link.DeviceCount(), 1);

  // Taken: the keyboard leaves and the backup is remembered.
  profiles::HandOff left =
      profiles::HandOverToUpdater(transfer, link, settings, std::chrono::milliseconds(3000), 2000);
  EXPECT_EQ(left.outcome, profiles::HandOff::Outcome::kLeft);
  EXPECT_EQ(left.backupPath, folder + "/" + profiles::HandOffBackupName(2000));
  EXPECT_EQ(Contents(left.backupPath), Contents(before));
  EXPECT_EQ(profiles::PendingHandOffBackup(settings), left.backupPath);
  EXPECT_NE(Contents(refused.backupPath), "") << "every backup is kept";

  // Without a keyboard nothing is sent and no backup is made.
  ASSERT_TRUE(WaitUntil([&] { return !transfer.KeyboardPresent(); }));
  profiles::HandOff absent =
      profiles::HandOverToUpdater(transfer, link, settings, std::chrono::milliseconds(300), 3000);
  EXPECT_EQ(absent.outcome, profiles::HandOff::Outcome::kBackupFailed);
  EXPECT_TRUE(absent.backupPath.empty());
  EXPECT_FALSE(absent.problem.empty());

  // Back with the same configuration: nothing to offer; with another one
  // (or no working file) the backup differs; an unreadable backup offers
  // nothing.
  ASSERT_EQ(sim.Control("plug"), "");
  ASSERT_TRUE(WaitUntil([&] { return transfer.KeyboardPresent(); }));
  transfer.ReloadFromDevice(false);
  EXPECT_FALSE(profiles::DiffersFromBackup(transfer.WorkingFilePath(0), left.backupPath));
  std::ofstream(service.folder() + "/other.fwc") << "other";
  EXPECT_TRUE(profiles::DiffersFromBackup(service.folder() + "/other.fwc", left.backupPath));
  EXPECT_TRUE(profiles::DiffersFromBackup(service.folder() + "/missing.fwc", left.backupPath));
  EXPECT_FALSE(profiles::DiffersFromBackup(left.backupPath, service.folder() + "/missing.fwc"));
  profiles::ForgetHandOff(settings);
  EXPECT_EQ(profiles::PendingHandOffBackup(settings), "");
}

}  // namespace
