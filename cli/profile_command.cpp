// quorvanectl profile [N]: shows or switches the keyboard's active profile,
// numbered 1..3 as the window numbers them.
#include <cstdio>
#include <string>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "vocabulary/profile_numbers.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvanectl profile [N]\n"
    "Without N, prints the keyboard's active on-board profile (1, 2 or 3).\n"
    "With N, makes profile N the active one. Profiles are numbered 1 to 3, as\n"
    "the window's profile buttons are (before version 0.2 they were 0 to 2).\n";

}  // namespace

int RunProfile(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  if (argc > 1) return UsageError("too many arguments", kUsage);
  std::optional<int> wanted;
  // wanted is set only when one argument is given. Text that ParseProfile does not accept becomes
  // a usage error naming that text.
  if (argc == 1 && !(wanted = ParseProfile(argv[0])))
    return UsageError(NoSuchProfile(argv[0]).c_str(), kUsage);

  auto session = CliSession::Open();
  if (!session->RequireKeyboard()) return 1;
  profiles::ProfileTransfer& transfer = session->transfer();
  if (!wanted) {
    // A negative slot means the read failed. A valid slot is converted with ProfileNumber before
    // it is printed.
    const int active = transfer.GetActiveSlot();
    if (active < 0)
      return Fail("cannot read the keyboard's active profile: " +
                  DescribeDeviceResult(*session, transfer.LastSettingsResult()));
    std::printf("%d\n", vocabulary::ProfileNumber(active));
    return 0;
  }
  const std::string number = std::to_string(vocabulary::ProfileNumber(*wanted));
  session->WillChangeKeyboard();
  transfer.SetActiveSlot(*wanted);
  // Result code 1 means the keyboard accepted the switch.
  if (transfer.LastSettingsResult() != 1)
    return Fail("the keyboard did not switch to profile " + number + ": " +
                DescribeDeviceResult(*session, transfer.LastSettingsResult()));
  // Read back: the keyboard may have refused the block without saying so.
  transfer.ForgetActiveSlot();
  // After ForgetActiveSlot this read asks the keyboard again rather than reusing the slot just
  // set. A mismatch is reported as a failed switch even though the write succeeded.
  if (transfer.GetActiveSlot() != *wanted)
    return Fail("the keyboard did not switch to profile " + number);
  return 0;
}

}  // namespace cli
