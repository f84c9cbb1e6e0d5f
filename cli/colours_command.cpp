// quorvanectl colours paint|layout: the custom effect's per-key colours and
// the user colour layouts of a profile, through the same operations as the
// on-screen keyboard and the lighting panel; every change is written to the
// keyboard and the user lighting file at once.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "device/result_codes.h"
#include "lighting/custom_colours.h"
#include "lighting/lighting_control.h"
#include "lighting/lighting_effects.h"
#include "lighting/user_lighting_file.h"
#include "model/button_table.h"
#include "platform/program_folder.h"
#include "vocabulary/key_names.h"
#include "vocabulary/lighting_names.h"
#include "vocabulary/profile_numbers.h"

namespace cli {
namespace {

// Printed for 'colours' given with no subcommand, with an unknown one, or with a request for help.
constexpr const char* kUsage =
    "usage: quorvanectl colours paint [--profile N] KEY RRGGBB [KEY RRGGBB ...]\n"
    "       quorvanectl colours layout [--profile N] [LAYOUT] [--name TEXT] [--json]\n"
    "The per-key colours of the custom effect (20, Custom). See 'colours paint\n"
    "--help' and 'colours layout --help'.\n";

constexpr const char* kPaintUsage =
    "usage: quorvanectl colours paint [--profile N] KEY RRGGBB [KEY RRGGBB ...]\n"
    "Paints each KEY of profile N (1, 2 or 3; default: the active profile) in\n"
    "the colour RRGGBB with the colour brush: the key keeps that colour when the\n"
    "base colour changes. KEY is a key's name as for 'assign' ('quorvanectl\n"
    "assign --list'), or Fn. The profile must run the custom effect (20, Custom);\n"
    "its layout in use is written to the keyboard first, then each key, and\n"
    "every key is saved in that layout.\n";

constexpr const char* kLayoutUsage =
    "usage: quorvanectl colours layout [--profile N] [LAYOUT] [--name TEXT] [--json]\n"
    "Lists the ten colour layouts of profile N (1, 2 or 3; default: the active\n"
    "profile), numbered 1 to 10 in the order of the window's layout list, the\n"
    "one in use marked with '*'. LAYOUT (a number 1-10, or a layout's name)\n"
    "makes that layout the one in use and writes its colours to the keyboard;\n"
    "--name renames the layout in use (after choosing LAYOUT, if given).\n";

// Only exactly six hex digits, in either case, are accepted, so a '#' prefix or three-digit
// shorthand is refused. "ff8000" gives rgb 0xFF8000, and the byte casts keep the low eight bits of
// each shift: red 255, green 128, blue 0.
std::optional<lighting::Colour> ParseColour(const char* text) {
  if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6)
    return std::nullopt;
  const auto rgb = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
  return lighting::MakeColour(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                              static_cast<uint8_t>(rgb));
}

// The button a KEY argument names, or why it names none that can be painted.
struct KeyButtonLookup {
  int controlId = 0;
  std::string problem;  // empty when found
};

// Fn is matched without regard to case before the assignable key names, because it has its own
// button id. A name that can be assigned but has no entry in KeyButtons() gets the message about
// the G keys rather than an unknown-name message.
KeyButtonLookup FindPaintableKey(const std::string& name) {
  if (vocabulary::FoldCase(name) == "fn") return {model::kFnButtonId, ""};
  const vocabulary::NameLookup lookup = vocabulary::FindKeyToAssign(name);
  if (!lookup.value)
    return {0,
            vocabulary::UnknownNameMessage("key", name, lookup, "see 'quorvanectl assign --list'")};
  for (const model::KeyButton& button : model::KeyButtons())
    if (button.code == *lookup.value) return {button.controlId, ""};
  return {0, "'" + name + "' cannot be painted: the G keys take the base colour"};
}

// The lighting of one profile, with the custom colours as its hooks.
struct CustomLighting {
  // Members are initialized in declaration order, so state, view and files exist before colours
  // and control take references to them; moving those declarations below colours or control would
  // hand over unbuilt objects.
  explicit CustomLighting(CliSession& session)
      : files(session.transfer().profileFolder(), platform::ProgramFolder()),
        colours(session.link(), state, files, view),
        control(session.link(), state,
                session.transfer().profileFolder() + "/" + lighting::kUserSettingsFileName, colours,
                &files) {}

  lighting::LightingState state;
  lighting::KeyView view;  // no buttons to paint
  lighting::UserLightingFiles files;
  lighting::CustomColours colours;
  lighting::LightingControl control;
};

// Opens the session and reads the profile's lighting; an exit status when
// that fails or the keyboard has no custom effect.
std::optional<int> Open(int profile, std::unique_ptr<CliSession>& session,
                        std::unique_ptr<CustomLighting>& custom) {
  session = CliSession::Open();
  if (!session->RequireKeyboard()) return 1;
  // A negative profile means no --profile was given, so the keyboard's active slot is asked for; a
  // negative answer there means that read failed.
  if (profile < 0) profile = session->transfer().GetActiveSlot();
  if (profile < 0)
    return Fail("cannot read the keyboard's active profile: " +
                DescribeDeviceResult(*session, session->transfer().LastSettingsResult()));
  custom = std::make_unique<CustomLighting>(*session);
  // The slot is set before Read, and both a non-zero result and an incomplete read count as a
  // failure.
  custom->control.SetEditedSlot(profile);
  if (custom->control.Read() != 0 || !custom->control.LastReadComplete())
    return Fail("cannot read the keyboard's lighting");
  if (!custom->state.CustomEffectSupported()) return Fail("the keyboard has no custom effect (20)");
  // The profile folder is ensured before the file check and before any write to the user lighting
  // file.
  session->transfer().EnsureProfileFolder();
  // A file that fails its check would put defaults on the keyboard: refused
  // before anything is written.
  const int slot = custom->state.editedSlot;
  // The hint gives the profile's 1-based number, as typed on the command line, not the slot.
  if (const lighting::LightingFileCheck check = custom->files.Check(slot); !check.ok())
    return Fail(lighting::DescribeLightingFileProblem(check, custom->files.UserFilePath(slot)) +
                "; nothing was written. 'quorvanectl lighting defaults --profile " +
                std::to_string(vocabulary::ProfileNumber(slot)) +
                "' replaces it with the factory colour layouts");
  return std::nullopt;
}

// Returns a status only on error; on success it stores the slot, not the number typed, in profile.
std::optional<int> ParseProfileOption(const char* value, const char* usage, int& profile) {
  const auto slot = ParseProfile(value);
  if (!slot) return UsageError(NoSuchProfile(value).c_str(), usage);
  profile = *slot;
  return std::nullopt;
}

// All arguments and colours are parsed before the session opens, so a usage error never reaches
// the keyboard. Options may appear among the pairs: "A ff0000 --profile 2 B 00ff00" gives the
// pairs (A, ff0000) and (B, 00ff00) for profile 2.
int RunPaint(int argc, char** argv) {
  if (WantsHelp(argc, argv, kPaintUsage)) return 0;
  int profile = -1;
  std::vector<std::pair<std::string, lighting::Colour>> keys;
  std::vector<const char*> positional;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--profile") == 0) {
      if (i + 1 >= argc) return UsageError("--profile needs a value", kPaintUsage);
      if (auto status = ParseProfileOption(argv[++i], kPaintUsage, profile)) return *status;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return UsageError((std::string("unknown option '") + argv[i] + "'").c_str(), kPaintUsage);
    } else {
      positional.push_back(argv[i]);
    }
  }
  // Words pair up in order, KEY then colour, so an odd count or no words at all cannot be paired.
  if (positional.empty() || positional.size() % 2 != 0)
    return UsageError("give each KEY a colour RRGGBB", kPaintUsage);
  for (std::size_t i = 0; i < positional.size(); i += 2) {
    const auto colour = ParseColour(positional[i + 1]);
    if (!colour)
      return UsageError(
          (std::string("colour '") + positional[i + 1] + "' must be six hex digits RRGGBB").c_str(),
          kPaintUsage);
    keys.emplace_back(positional[i], *colour);
  }

  std::unique_ptr<CliSession> session;
  std::unique_ptr<CustomLighting> custom;
  if (auto status = Open(profile, session, custom)) return *status;
  // Every key is looked up before anything is written.
  std::vector<std::pair<int, lighting::Colour>> buttons;
  for (const auto& [name, colour] : keys) {
    const KeyButtonLookup found = FindPaintableKey(name);
    if (!found.problem.empty()) return Fail(found.problem);
    buttons.emplace_back(found.controlId, colour);
  }
  const auto& state = custom->state;
  // The effect at the selected position must be the custom effect; anything else stops here,
  // before any write, with a hint naming the profile number.
  if (state.index.IdAt(state.SelectedPosition()) != lighting::kCustomEffect) {
    const std::string number = std::to_string(vocabulary::ProfileNumber(state.editedSlot));
    return Fail("profile " + number +
                " does not run the custom effect (20, Custom); select it with 'quorvanectl "
                "lighting set --profile " +
                number + " --effect Custom'");
  }

  // Set before the first write, so even a run that fails part-way asks a running tray program to
  // read the keyboard again.
  session->WillChangeKeyboard();
  // The layout in use goes to the keyboard before any key is painted, as the usage text describes.
  if (const int result = custom->colours.LoadLayout(); result != device::kResultOk)
    return Fail("the keyboard did not take the colour layout in use: " +
                DescribeDeviceResult(*session, result) +
                (custom->colours.LastWrite().maybePartial ? "; it may hold part of it" : ""));
  // One key at a time; the first the keyboard refuses ends the run.
  std::size_t painted = 0;
  for (const auto& [controlId, colour] : buttons) {
    // An empty result is taken as 0 and then compared with kResultOk like any other result.
    const int result = custom->colours.PaintKeyWithBrush(controlId, colour).value_or(0);
    if (result != device::kResultOk) {
      // keys and buttons are in the same order, so painted indexes the name of the key that
      // failed. Two messages are printed, the cause and how many keys were taken, and the second
      // gives the exit status.
      Fail("the keyboard did not take the colour of " + keys[painted].first + ": " +
           DescribeDeviceResult(*session, result) +
           (custom->colours.LastWrite().maybePartial ? "; it may hold part of it" : ""));
      return Fail(painted == 0 ? "no key was painted"
                               : std::to_string(painted) + " key(s) before it were painted");
    }
    // A failed save stops the run after the keyboard has already taken this key's colour, and
    // painted does not count that key.
    if (!custom->colours.LastFileWritesOk())
      return Fail("cannot save the key colours in " + custom->files.UserFilePath(state.editedSlot));
    ++painted;
  }
  return 0;
}

// JSON gives the 1-based profile and layout numbers and the names in list order, as
// {"profile":2,"in_use":3,"layouts":[…]}; the text form marks the row in use with '*' and
// right-aligns the numbers in two columns.
void ShowLayouts(const CustomLighting& custom, int inUse, bool json) {
  const auto names = custom.colours.LayoutNames();
  if (json) {
    std::string text =
        "{\"profile\":" + std::to_string(vocabulary::ProfileNumber(custom.state.editedSlot)) +
        ",\"in_use\":" + std::to_string(vocabulary::LayoutNumber(inUse)) + ",\"layouts\":[";
    for (std::size_t n = 0; n < names.size(); ++n)
      text += (n == 0 ? "" : ",") + JsonString(names[n]);
    std::printf("%s]}\n", text.c_str());
    return;
  }
  std::printf("Profile %d\n", vocabulary::ProfileNumber(custom.state.editedSlot));
  for (std::size_t n = 0; n < names.size(); ++n)
    std::printf("%c %2d %s\n", static_cast<int>(n) == inUse ? '*' : ' ',
                vocabulary::LayoutNumber(static_cast<int>(n)), TerminalText(names[n]).c_str());
}

// As with paint, everything is parsed first. Only one LAYOUT is allowed. A whole number outside
// 1..kUserLayouts is a usage error, so "0" and "11" are refused before the keyboard opens, while
// "3" or a name goes on to FindLayout. A number too large for int fails the first WholeNumber test
// and is then tried as a layout name.
int RunLayout(int argc, char** argv) {
  if (WantsHelp(argc, argv, kLayoutUsage)) return 0;
  int profile = -1;
  bool json = false;
  std::optional<std::string> layout;
  std::optional<std::string> name;
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--json") {
      json = true;
    } else if (option == "--profile" || option == "--name") {
      if (i + 1 >= argc) return UsageError((option + " needs a value").c_str(), kLayoutUsage);
      if (option == "--name") {
        // A repeated --name replaces the earlier one.
        name = argv[++i];
      } else if (auto status = ParseProfileOption(argv[++i], kLayoutUsage, profile)) {
        return *status;
      }
    } else if (option.rfind("--", 0) == 0) {
      return UsageError(("unknown option '" + option + "'").c_str(), kLayoutUsage);
    } else if (layout) {
      return UsageError(("unexpected argument '" + option + "'").c_str(), kLayoutUsage);
    } else if (vocabulary::WholeNumber(option, INT_MIN, INT_MAX) &&
               !vocabulary::WholeNumber(option, 1, lighting::kUserLayouts)) {
      // A number names a layout by its place in the list.
      return UsageError(("there is no layout " + option + ": layouts are numbered 1 to 10").c_str(),
                        kLayoutUsage);
    } else {
      layout = option;
    }
  }

  std::unique_ptr<CliSession> session;
  std::unique_ptr<CustomLighting> custom;
  if (auto status = Open(profile, session, custom)) return *status;
  const int slot = custom->state.editedSlot;
  auto& colours = custom->colours;
  std::optional<int> index;
  if (layout) {
    // Both numbers and names are resolved against the layout names just read from the keyboard's
    // profile.
    const vocabulary::NameLookup found = vocabulary::FindLayout(*layout, colours.LayoutNames());
    if (!found.value)
      return Fail(vocabulary::UnknownNameMessage("colour layout", *layout, found,
                                                 "'quorvanectl colours layout' lists them"));
    index = *found.value;
  }
  bool saved = true;
  if (index) {
    session->WillChangeKeyboard();
    const int result = colours.ChooseLayout(*index).value_or(0);
    // The save state is taken right after ChooseLayout; if the keyboard refused the layout, the
    // run ends below regardless of the file write.
    saved = colours.LastFileWritesOk();
    if (result != device::kResultOk) return Fail("the keyboard did not take the layout's colours");
  }
  // With LAYOUT given, the layout just chosen is renamed through colours. Without it, only the
  // name entry for the in-use layout in the user file is rewritten, with no device write and no
  // WillChangeKeyboard.
  if (name) {
    if (index) {
      colours.RenameLayout(*name);
      saved = saved && colours.LastFileWritesOk();
    } else {
      // Only the name changes: the keyboard's colours stay as they are.
      saved = custom->files.WriteLayoutName(slot, custom->files.ReadLayoutInUse(slot), *name);
    }
  }
  // By this point the keyboard may already hold the chosen layout even though the file could not
  // be written.
  if (!saved) return Fail("cannot write " + custom->files.UserFilePath(slot));
  // Without LAYOUT, the mark goes on the in-use layout as the user file records it.
  ShowLayouts(*custom, index ? *index : custom->files.ReadLayoutInUse(slot), json);
  return 0;
}

}  // namespace

// The subcommand must be the first word, and help is checked only afterwards, so 'colours paint
// --help' reaches RunPaint's own help.
int RunColours(int argc, char** argv) {
  if (argc > 0 && std::strcmp(argv[0], "paint") == 0) return RunPaint(argc - 1, argv + 1);
  if (argc > 0 && std::strcmp(argv[0], "layout") == 0) return RunLayout(argc - 1, argv + 1);
  if (WantsHelp(argc, argv, kUsage)) return 0;
  return UsageError(argc == 0 ? "colours needs paint or layout"
                              : (std::string("unknown subcommand '") + argv[0] + "'").c_str(),
                    kUsage);
}

}  // namespace cli
