// quorvanectl lighting [show|set|defaults]: a profile's lighting record, read
// and changed through the same operations as the lighting panel's controls;
// every change is written at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/backup_first.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "lighting/custom_colours.h"
#include "lighting/lighting_control.h"
#include "lighting/lighting_effects.h"
#include "lighting/user_lighting_file.h"
#include "platform/program_folder.h"
#include "settings/language_table.h"
#include "vocabulary/lighting_names.h"
#include "vocabulary/profile_numbers.h"

namespace cli {
namespace {

constexpr const char* kShowUsage =
    "usage: quorvanectl lighting [--profile N] [--json]\n"
    "       quorvanectl lighting set [--profile N] [OPTIONS]\n"
    "       quorvanectl lighting defaults [--profile N]\n"
    "Shows the lighting of profile N (1, 2 or 3; default: the active profile):\n"
    "effect, brightness 0-5, speed 0-5 (5 is fastest), direction, main colour,\n"
    "multicolour, colour choice and polling rate. See 'lighting set --help'.\n";

constexpr const char* kSetUsage =
    "usage: quorvanectl lighting set [--profile N] [--effect EFFECT] [--brightness 0-5]\n"
    "           [--speed 0-5] [--direction first|second] [--colour RRGGBB]\n"
    "           [--multicolour on|off] [--colour-choice red|yellow|green|blue]\n"
    "           [--polling-rate 1000|500|250|125]\n"
    "Changes the lighting of profile N (1, 2 or 3; default: the active profile),\n"
    "in the order above, each change written to the keyboard at once. EFFECT is\n"
    "an effect's name as the window lists it, in English or in the window's\n"
    "language, or its number; it must be one the keyboard has ('quorvanectl\n"
    "info'). Speed 5 is the fastest; a colour turns multicolour off unless\n"
    "--multicolour on follows. The polling rate is in Hz.\n";

constexpr const char* kDefaultsUsage =
    "usage: quorvanectl lighting defaults [--profile N]\n"
    "Restores the default lighting of profile N (1, 2 or 3; default: the active\n"
    "profile): effect 1 (Wave), brightness 5, speed 2, multicolour white,\n"
    "polling rate 1000 Hz; when the keyboard has the custom effect, also the\n"
    "profile's user colour layouts, the layout in use written to the keyboard.\n"
    "What the keyboard held is backed up first ('quorvanectl undo').\n";

// The effects by number and name, English first, after the usage.
std::string EffectList() {
  const int language = settings::LanguageIndex();
  std::string text = "Effects (EFFECT):\n";
  // Effects are listed from 1 to kLastNamedEffect. The local name is added only when it differs
  // from the English one and the language table has a text for it.
  for (int id = 1; id <= vocabulary::kLastNamedEffect; ++id) {
    const std::string english = vocabulary::EffectNameOf(id);
    const std::string local = lighting::EffectName(id, language);
    char line[64];
    std::snprintf(line, sizeof line, "  %3d  ", id);
    text += line + TerminalText(english);
    if (local != english && local != settings::kMissingText) text += ", " + TerminalText(local);
    text += "\n";
  }
  return text;
}

// A label of the lighting panel in the current language, or `fallback`.
std::string Label(const char* key, const char* fallback) {
  std::string text = settings::LookupLight(key, settings::LanguageIndex());
  // An empty or missing translation falls back to the English label the caller passes, so the text
  // output always has a label.
  if (text.empty() || text == settings::kMissingText) return fallback;
  return text;
}

// Six uppercase hex digits, red first; pure red prints as FF0000. The buffer holds the six digits
// and the terminator.
std::string ColourHex(lighting::Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", lighting::Red(colour), lighting::Green(colour),
                lighting::Blue(colour));
  return text;
}

std::optional<lighting::Colour> ParseColour(const char* text) {
  // Exactly six hex digits are required, so no sign, 0x prefix or space reaches strtoul. For
  // example, 1a2B3c gives red 0x1A, green 0x2B and blue 0x3C.
  if (std::strlen(text) != 6 || std::strspn(text, "0123456789abcdefABCDEF") != 6)
    return std::nullopt;
  const auto rgb = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
  return lighting::MakeColour(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                              static_cast<uint8_t>(rgb));
}

// Everything the options asked for. Each optional stays empty unless its option was given, so only
// those changes are made. profile stays -1 without --profile.
struct Changes {
  int profile = -1;
  bool json = false;
  std::optional<int> effect, brightness, speed, colourChoice, reportRate;
  std::optional<bool> firstDirection, multiColour;
  std::optional<lighting::Colour> colour;
  // What --effect said, for the messages.
  std::string effectText;
};

// Each option of 'lighting set', with the spellings it is also taken by
// (not shown in the usage) and what it takes. A problem text on a bad value.
struct SetOption {
  const char* name;
  const char* alias;
  // Parses value, stores it in Changes and returns an empty string on success; otherwise it
  // returns the problem text.
  std::string (*take)(const char* value, Changes& out);
};

// on and off are matched after case folding, so ON or Off work too; any other word leaves out
// unchanged.
std::string TakeOnOff(const char* value, std::optional<bool>& out) {
  const std::string folded = vocabulary::FoldCase(value);
  if (folded != "on" && folded != "off") return "on or off";
  out = folded == "on";
  return {};
}

const SetOption kSetOptions[] = {
    {"--effect", nullptr,
     [](const char* value, Changes& out) -> std::string {
       const vocabulary::NameLookup found = vocabulary::FindEffect(value);
       // The text from UnknownNameMessage is passed on as it stands only if it begins with
       // "unknown "; otherwise ParseOptions puts the option name in front of it.
       if (!found.value)
         return vocabulary::UnknownNameMessage("effect", value, found,
                                               "'quorvanectl lighting --help' lists them");
       out.effect = *found.value;
       out.effectText = value;
       return {};
     }},
    {"--brightness", nullptr,
     [](const char* value, Changes& out) -> std::string {
       // A value that is not a whole number in range leaves the optional empty, and that empty
       // optional is what signals the error.
       out.brightness = vocabulary::WholeNumber(value, 0, lighting::kMaxLevel);
       return out.brightness ? "" : "0 to 5";
     }},
    {"--speed", nullptr,
     [](const char* value, Changes& out) -> std::string {
       out.speed = vocabulary::WholeNumber(value, 0, lighting::kMaxLevel);
       return out.speed ? "" : "0 to 5";
     }},
    {"--direction", nullptr,
     [](const char* value, Changes& out) -> std::string {
       const std::string folded = vocabulary::FoldCase(value);
       if (folded != "first" && folded != "second") return "first or second";
       out.firstDirection = folded == "first";
       return {};
     }},
    {"--colour", "--color",
     [](const char* value, Changes& out) -> std::string {
       out.colour = ParseColour(value);
       return out.colour ? "" : "six hex digits RRGGBB";
     }},
    {"--multicolour", "--multicolor",
     [](const char* value, Changes& out) { return TakeOnOff(value, out.multiColour); }},
    {"--colour-choice", "--color-choice",
     [](const char* value, Changes& out) -> std::string {
       out.colourChoice = vocabulary::FindColourChoice(value);
       return out.colourChoice ? "" : "red, yellow, green or blue";
     }},
    {"--polling-rate", nullptr,
     [](const char* value, Changes& out) -> std::string {
       // --polling-rate takes the rate in Hz and stores the rate index that ReportRateOfHz gives;
       // --report-rate below takes that index directly.
       out.reportRate = vocabulary::ReportRateOfHz(value);
       return out.reportRate ? "" : vocabulary::PollingRateChoices() + " (Hz)";
     }},
    // The index of the rate buttons, as earlier versions took it.
    {"--report-rate", nullptr,
     [](const char* value, Changes& out) -> std::string {
       out.reportRate = vocabulary::WholeNumber(value, 0, lighting::kMaxReportRate);
       return out.reportRate ? "" : "0 to 3";
     }},
};

// Looks for an exact, case-sensitive match against each option's name and, where it has one, its
// alias.
const SetOption* FindSetOption(const std::string& option) {
  for (const SetOption& candidate : kSetOptions)
    if (option == candidate.name || (candidate.alias && option == candidate.alias))
      return &candidate;
  return nullptr;
}

// Parses the options a subcommand allows; an exit status on a usage error.
std::optional<int> ParseOptions(int argc, char** argv, const char* usage, bool allowJson,
                                bool allowChanges, Changes& out) {
  // Options are taken in the order given, and a repeated option overwrites the earlier value. The
  // order in which changes are written is fixed later by RunLighting, not by the command line.
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--json" && allowJson) {
      out.json = true;
      continue;
    }
    // With allowChanges false only --profile takes a value, so a change option given to show or
    // defaults is reported as unknown.
    const SetOption* setOption = allowChanges ? FindSetOption(option) : nullptr;
    if (option != "--profile" && setOption == nullptr)
      return UsageError(("unknown option '" + option + "'").c_str(), usage);
    // Every remaining option needs a value. For example, 'set --speed' as the last arguments
    // reports "--speed needs a value".
    if (i + 1 >= argc) return UsageError((option + " needs a value").c_str(), usage);
    const char* value = argv[++i];
    if (setOption == nullptr) {
      const auto slot = ParseProfile(value);
      if (!slot) return UsageError(NoSuchProfile(value).c_str(), usage);
      out.profile = *slot;
      continue;
    }
    const std::string problem = setOption->take(value, out);
    if (problem.empty()) continue;
    // A name that is not known says so itself; a value out of range says
    // what the option takes.
    return UsageError(
        (problem.rfind("unknown ", 0) == 0 ? problem : option + " must be " + problem).c_str(),
        usage);
  }
  // nullopt tells the caller that parsing succeeded and the command goes on.
  return std::nullopt;
}

void Show(const lighting::LightingState& state, bool json) {
  const auto& f = state.fields;
  // A colour choice outside 0..3 is shown as the first name, so kColourChoiceNames is never read
  // out of range.
  const int choice = f.colourChoice >= 0 && f.colourChoice <= 3 ? f.colourChoice : 0;
  const bool first = lighting::IsFirstDirection(f.direction);
  if (json) {
    std::printf(
        "{\"effect\":%d,\"effect_name\":%s,\"brightness\":%d,\"speed\":%d,"
        "\"direction\":\"%s\",\"colour\":\"%s\",\"multicolour\":%s,\"colour_choice\":\"%s\","
        "\"report_rate\":%d,\"polling_rate\":%d}\n",
        f.effect, JsonString(vocabulary::EffectNameOf(f.effect)).c_str(), f.brightness,
        state.SpeedPosition(), first ? "first" : "second", ColourHex(f.mainColour).c_str(),
        f.multiColour ? "true" : "false", vocabulary::kColourChoiceNames[choice], f.reportRate,
        lighting::kPollingRatesHz[static_cast<std::size_t>(f.reportRate)]);
    return;
  }
  // The text form uses the panel's translated labels where the language table has them; the
  // direction and colour choice words stay English.
  std::printf("Profile %d\n", vocabulary::ProfileNumber(state.editedSlot));
  std::printf("Effect: %d %s\n", f.effect,
              TerminalText(lighting::EffectName(f.effect, settings::LanguageIndex())).c_str());
  std::printf("%s: %d\n", Label("Light", "Brightness").c_str(), f.brightness);
  std::printf("%s: %d\n", Label("Speed", "Speed").c_str(), state.SpeedPosition());
  std::printf("%s: %s\n", Label("FX", "Direction").c_str(), first ? "first" : "second");
  std::printf("%s: %s\n", Label("Color", "Colour").c_str(), ColourHex(f.mainColour).c_str());
  std::printf("%s: %s\n", Label("DC", "Multicolour").c_str(), f.multiColour ? "on" : "off");
  std::printf("Colour choice: %s\n", vocabulary::kColourChoiceNames[choice]);
  std::printf("%s: %s\n", Label("Usb", "Polling rate").c_str(),
              vocabulary::PollingRateName(f.reportRate).c_str());
}

}  // namespace

int RunLighting(int argc, char** argv) {
  enum class Mode { kShow, kSet, kDefaults } mode = Mode::kShow;
  const char* usage = kShowUsage;
  // The first argument picks the subcommand. "show" is optional, so 'lighting --profile 2' also
  // shows profile 2.
  if (argc > 0 && std::strcmp(argv[0], "set") == 0) {
    mode = Mode::kSet;
    usage = kSetUsage;
  } else if (argc > 0 && std::strcmp(argv[0], "defaults") == 0) {
    mode = Mode::kDefaults;
    usage = kDefaultsUsage;
  } else if (argc > 0 && std::strcmp(argv[0], "show") == 0) {
    --argc, ++argv;
  }
  // The words set and defaults are dropped from argv here; show was dropped above, and only when
  // it was written out.
  if (mode != Mode::kShow) --argc, ++argv;
  if (WantsHelp(argc, argv, usage)) {
    // Help for show and for set also lists the effect numbers and names that --effect accepts.
    if (mode != Mode::kDefaults) std::fputs(EffectList().c_str(), stdout);
    return 0;
  }
  Changes changes;
  // --json is allowed only for show and the change options only for set, so defaults accepts just
  // --profile.
  if (auto status =
          ParseOptions(argc, argv, usage, mode == Mode::kShow, mode == Mode::kSet, changes))
    return *status;

  auto session = CliSession::Open();
  if (!session->RequireKeyboard()) return 1;
  int profile = changes.profile;
  // Without --profile the keyboard's active slot is used; a negative slot means it could not be
  // read.
  if (profile < 0) profile = session->transfer().GetActiveSlot();
  if (profile < 0)
    return Fail("cannot read the keyboard's active profile: " +
                DescribeDeviceResult(*session, session->transfer().LastSettingsResult()));

  const std::string profileFolder = session->transfer().profileFolder();
  // state is filled by control.Read and shared by colours and control, so Show and every change
  // step see the same fields.
  lighting::LightingState state;
  const lighting::UserLightingFiles userFiles(profileFolder, platform::ProgramFolder());
  // No key buttons here; restoring the defaults still reloads the user
  // colour layout into the keyboard.
  lighting::KeyView view;
  lighting::CustomColours colours(session->link(), state, userFiles, view);
  lighting::LightingControl control(session->link(), state,
                                    profileFolder + "/" + lighting::kUserSettingsFileName, colours,
                                    &userFiles);
  control.SetEditedSlot(profile);
  // A failed or incomplete read stops the command before anything is shown or written.
  if (control.Read() != 0 || !control.LastReadComplete())
    return Fail("cannot read the keyboard's lighting");

  if (mode == Mode::kShow) {
    Show(state, changes.json);
    return 0;
  }
  // Only set and defaults reach this point, because show returned above.
  session->WillChangeKeyboard();
  if (mode == Mode::kDefaults) {
    // The backup has to succeed before the defaults are written; otherwise nothing is changed.
    if (!BackUpFirst(*session)) return 1;
    session->transfer().EnsureProfileFolder();
    const int result = control.RestoreDefaults();
    const std::string userFile = userFiles.UserFilePath(state.editedSlot);
    // Why the factory layouts could not be copied, when that is the reason.
    const std::string factory = userFiles.FactoryFilePath();
    // The factory file is checked only to explain a failure below; because stays empty when that
    // file is fine.
    const lighting::LightingFileCheck factoryCheck = lighting::CheckUserLightingFile(factory);
    const std::string because =
        factoryCheck.ok()
            ? ""
            : " (" + lighting::DescribeLightingFileProblem(factoryCheck, factory) + ")";
    // A refused user colour file is reported before the device result, since in that case no key
    // colour was written.
    if (const lighting::LightingFileCheck& refused = colours.LastFileCheck(); !refused.ok())
      return Fail(lighting::DescribeLightingFileProblem(refused, userFile) +
                  " and it could not be restored from the factory colour layouts" + because +
                  "; no key colour was written");
    // RestoreDefaults reports success as 1; any other value is described as a device result, with
    // the warning that part of it may have been taken.
    if (result != 1)
      return Fail("the keyboard did not take the default lighting: " +
                  DescribeDeviceResult(*session, result) + "; it may hold part of it");
    // The keyboard took the defaults but the user layout file was not restored. This still ends
    // with a failure, naming the file.
    if (!control.LastRestoreSaved())
      return Fail("the keyboard has the default lighting, but " + userFile +
                  " could not be restored from the factory colour layouts" + because);
    return 0;
  }
  // Refused before anything is written, so a bad effect changes nothing.
  int position = -1;
  if (changes.effect) {
    // The effect number becomes its position in the keyboard's own effect list, which SelectEffect
    // takes. A negative position means the keyboard lacks that effect, and nothing has been
    // written yet.
    position = state.index.PositionOf(*changes.effect);
    if (position < 0)
      return Fail("effect " + std::to_string(*changes.effect) + " (" +
                  vocabulary::EffectNameOf(*changes.effect) +
                  ") is not in the keyboard's effect list (see 'quorvanectl info')");
  }
  // Each change is its own write, in order; the first the keyboard refuses
  // ends the run, and the user learns which were made.
  struct Step {
    const char* name;
    std::function<int()> run;
  };
  // Steps are built in the usage's order, whatever order the options came in. The lambdas capture
  // by reference and run only inside the loop below, while control, changes and position still
  // exist.
  std::vector<Step> steps;
  if (changes.effect) steps.push_back({"effect", [&] { return control.SelectEffect(position); }});
  if (changes.brightness)
    steps.push_back({"brightness", [&] { return control.SetBrightness(*changes.brightness); }});
  if (changes.speed) steps.push_back({"speed", [&] { return control.SetSpeed(*changes.speed); }});
  if (changes.firstDirection)
    steps.push_back({"direction", [&] { return control.SetDirection(*changes.firstDirection); }});
  if (changes.colour)
    steps.push_back({"colour", [&] { return control.SetMainColour(*changes.colour); }});
  if (changes.multiColour)
    steps.push_back({"multicolour", [&] {
                       // Multicolour can only be toggled, so it is flipped just when the wanted
                       // value differs from state as it is after the earlier steps; otherwise the
                       // step counts as taken.
                       return *changes.multiColour != state.fields.multiColour
                                  ? control.ToggleMultiColour()
                                  : 1;
                     }});
  if (changes.colourChoice)
    steps.push_back(
        {"colour choice", [&] { return control.SetColourChoice(*changes.colourChoice); }});
  if (changes.reportRate)
    steps.push_back({"polling rate", [&] { return control.SetReportRate(*changes.reportRate); }});
  // made gathers ", name" for each step that was taken; substr(2) drops the first separator,
  // giving for example "effect, speed".
  std::string made;
  for (const Step& step : steps) {
    if (const int result = step.run(); result != 1) {
      // Two messages go out: which change was refused and why, then which earlier changes stay on
      // the keyboard.
      Fail(std::string("the keyboard did not take the ") + step.name +
           " change: " + DescribeDeviceResult(*session, result) +
           (control.LastWrite().maybePartial ? "; it may hold part of that change" : ""));
      return Fail(made.empty() ? "no change was made"
                               : "changes made before it: " + made.substr(2));
    }
    made += std::string(", ") + step.name;
  }
  return 0;
}

}  // namespace cli
