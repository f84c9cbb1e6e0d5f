/*
 * Implements quorvanectl info and two helpers the other commands share. WantsHelp prints a usage
 * when --help or -h appears anywhere among the arguments. UsageError prints a problem followed by
 * the usage and gives exit status 2. RunInfo reads the keyboard's settings block once and prints
 * its firmware version, active profile, macro capacity and effect list, either as a single JSON
 * line or as aligned text.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "device/result_codes.h"
#include "device/settings_block.h"
#include "lighting/lighting_effects.h"
#include "settings/language_table.h"
#include "vocabulary/lighting_names.h"
#include "vocabulary/profile_numbers.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    "usage: quorvanectl info [--json]\n"
    "Shows the keyboard's firmware version, active profile (1..3), macro capacity\n"
    "and the lighting effects it supports, by number and name.\n";

}  // namespace

bool WantsHelp(int argc, char** argv, const char* usage) {
  // Help is looked for in every argument before any other parsing, so 'info --bad --help' still
  // prints the usage and exits with 0.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return true;
    }
  }
  return false;
}

int UsageError(const char* problem, const char* usage) {
  std::fprintf(stderr, "quorvanectl: %s\n%s", problem, usage);
  return 2;
}

int RunInfo(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  bool json = false;
  // Every argument other than --json is refused; the help options have already returned above.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else {
      return UsageError((std::string("unknown option '") + argv[i] + "'").c_str(), kUsage);
    }
  }
  auto session = CliSession::Open();
  if (!session->RequireKeyboard()) return 1;
  device::SettingsBlock block{};
  // A single read of the settings block supplies every value printed below, so they all come from
  // the same moment.
  const int result = device::ReadSettingsBlock(session->link(), block);
  if (result != device::kResultOk) {
    const std::string message =
        std::string("cannot read the keyboard's settings: ") + device::DescribeResult(result);
    return Fail(message);
  }
  const std::vector<int> effects = device::EffectIds(block);
  const int profile = vocabulary::ProfileNumber(device::ActiveSlotByte(block));
  if (json) {
    std::string ids, names;
    // The ids and their English names go into two parallel JSON arrays in the same order, with a
    // comma only between elements.
    for (std::size_t i = 0; i < effects.size(); ++i) {
      ids += (i > 0 ? "," : "") + std::to_string(effects[i]);
      names += (i > 0 ? "," : "") + JsonString(vocabulary::EffectNameOf(effects[i]));
    }
    std::printf(
        "{\"firmware\":%u,\"active_profile\":%d,\"macro_capacity\":%u,\"effects\":[%s],"
        "\"effect_names\":[%s]}\n",
        device::FirmwareVersion(block), profile, device::MacroCapacityBytes(block), ids.c_str(),
        names.c_str());
    return 0;
  }
  // The text form shows the firmware version as four uppercase hex digits, while the JSON form
  // gives the same value as a decimal number.
  std::printf("Firmware version: 0x%04X\n", device::FirmwareVersion(block));
  std::printf("Active profile:   %d\n", profile);
  std::printf("Macro capacity:   %u bytes\n", device::MacroCapacityBytes(block));
  // With no effects, "none" is printed on the Effects line and the loop below prints nothing;
  // effect names here are in the window's language, not English.
  std::printf("Effects:%s\n", effects.empty() ? "          none" : "");
  for (int id : effects)
    std::printf("  %3d  %s\n", id,
                TerminalText(lighting::EffectName(id, settings::LanguageIndex())).c_str());
  return 0;
}

}  // namespace cli
