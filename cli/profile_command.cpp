// quorvanectl profile [N]: shows or switches the keyboard's active profile.
#include <cstdio>
#include <string>

#include "cli/cli_session.h"
#include "cli/commands.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvanectl profile [N]\n"
    "Without N, prints the keyboard's active on-board profile (0, 1 or 2).\n"
    "With N, makes profile N the active one.\n";

}  // namespace

int RunProfile(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  if (argc > 1) return UsageError("too many arguments", kUsage);
  const int wanted = argc == 1 ? ParseSlot(argv[0]) : -1;
  // Any profile the keyboard does not have is the same wrong argument.
  if (argc == 1 && (wanted < 0 || wanted > 2))
    return UsageError(
        ("there is no profile '" + std::string(argv[0]) + "': the keyboard has profiles 0, 1 and 2")
            .c_str(),
        kUsage);

  auto session = CliSession::Open();
  if (!session->RequireKeyboard()) return 1;
  profiles::ProfileTransfer& transfer = session->transfer();
  if (argc == 0) {
    const int active = transfer.GetActiveSlot();
    if (active < 0)
      return Fail("cannot read the keyboard's active profile: " +
                  DescribeDeviceResult(*session, transfer.LastSettingsResult()));
    std::printf("%d\n", active);
    return 0;
  }
  session->WillChangeKeyboard();
  transfer.SetActiveSlot(wanted);
  if (transfer.LastSettingsResult() != 1)
    return Fail("the keyboard did not switch to profile " + std::to_string(wanted) + ": " +
                DescribeDeviceResult(*session, transfer.LastSettingsResult()));
  // Read back: the keyboard may have refused the block without saying so.
  transfer.ForgetActiveSlot();
  if (transfer.GetActiveSlot() != wanted)
    return Fail("the keyboard did not switch to profile " + std::to_string(wanted));
  return 0;
}

}  // namespace cli
