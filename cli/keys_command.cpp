// quorvanectl keys [--profile N] [--json]: what every key does in a profile,
// described as the main window's key buttons describe it.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "model/button_table.h"
#include "model/key_description.h"
#include "model/key_table.h"
#include "vocabulary/key_names.h"
#include "vocabulary/profile_numbers.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvanectl keys [--profile N] [--json]\n"
    "Lists every key of the keyboard and the G keys of both banks with what it\n"
    "does in profile N (1, 2 or 3; default: the active profile). With --json each\n"
    "key carries its English name, the same in every language.\n";

// One listed key. name is the English key name, used only in JSON. gKey is 0 for ordinary keys and
// the 1-based G key number otherwise, as DescribeKey takes it.
struct Row {
  std::string name;
  model::KeyCode code;
  int gKey;
  model::KeyAction action;
};

}  // namespace

int RunKeys(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  bool json = false;
  // -1 means no --profile was given; the active profile is read from the keyboard after it is
  // loaded.
  int profile = -1;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) {
      const auto slot = ParseProfile(argv[++i]);
      if (!slot) return UsageError(NoSuchProfile(argv[i]).c_str(), kUsage);
      profile = *slot;
    } else {
      return UsageError((std::string("unknown option '") + argv[i] + "'").c_str(), kUsage);
    }
  }
  auto session = CliSession::Open();
  if (!session->LoadFromKeyboard()) return 1;
  // GetActiveSlot gives a negative value when it cannot read the slot, which the check below turns
  // into a failure.
  if (profile < 0) profile = session->transfer().GetActiveSlot();
  if (profile < 0)
    return Fail("cannot read the keyboard's active profile: " +
                DescribeDeviceResult(*session, session->transfer().LastSettingsResult()));

  model::ConfigStore& store = session->store();
  // The store's mutex stays held for the rest of the run while key actions and macros are read and
  // printed.
  std::lock_guard lock(store.mutex());
  std::vector<Row> rows;
  for (const model::KeyButton& button : model::KeyButtons()) {
    rows.push_back({vocabulary::KeyNameOf(button.code), button.code, 0,
                    store.ActionAt(profile, model::SlotOfCode(button.code))});
  }
  // G keys are listed after the ordinary key buttons. Their codes run on from kFirstGKey and their
  // actions from entry kFirstGKeyEntry, so G key 1 is entry kFirstGKeyEntry.
  for (int g = 0; g < model::kGKeyEntries; ++g) {
    const auto code = static_cast<model::KeyCode>(model::kFirstGKey + g);
    rows.push_back({vocabulary::KeyNameOf(code), code, g + 1,
                    store.ActionAt(profile, model::kFirstGKeyEntry + g)});
  }
  // The JSON output is one object printed in pieces: the header, each key with a leading comma
  // after the first, then the closing brackets.
  if (json) std::printf("{\"profile\":%d,\"keys\":[", vocabulary::ProfileNumber(profile));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const std::string description =
        model::DescribeKey(row.code, row.gKey, row.action, store.Macros());
    if (json) {
      std::printf("%s{\"key\":%s,\"code\":%u,\"type\":%u,\"value\":%u,\"description\":%s}",
                  i == 0 ? "" : ",", JsonString(row.name).c_str(), row.code, row.action.type,
                  row.action.value, JsonString(description).c_str());
    } else {
      std::printf("%s\n", TerminalText(description).c_str());
    }
  }
  if (json) std::printf("]}\n");
  return 0;
}

}  // namespace cli
