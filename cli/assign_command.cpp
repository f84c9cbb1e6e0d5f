// quorvanectl assign KEY ACTION [--profile N]: gives a key another function,
// written as the key assignment dialog's Apply writes it and sent to the
// keyboard as the main window's Apply sends it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "cli/apply_changes.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/macro_lookup.h"
#include "cli/terminal_text.h"
#include "model/key_assignment.h"
#include "model/key_description.h"
#include "model/key_map.h"
#include "model/key_table.h"
#include "settings/language_table.h"
#include "vocabulary/key_names.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvanectl assign KEY ACTION [--profile N]\n"
    "       quorvanectl assign --list\n"
    "Gives KEY a new function in profile N (1, 2 or 3; default: the active\n"
    "profile) and writes it to the keyboard at once. KEY is a key's name as the\n"
    "window shows it (A, F1, Esc, 'Left Ctrl', 'Num Enter', G1..G18, ...), in\n"
    "English or in the language of the window, or one of the earlier names\n"
    "(LeftCtrl, NumEnter, ...); case does not matter. ACTION is one of:\n"
    "  key:NAME          send another key, a modifier, a mouse button ('Left\n"
    "                    Mouse Button', ...) or the wheel ('Wheel Up', ...)\n"
    "  media:NAME        a multimedia function, e.g. 'media:Volume +'\n"
    "  function:N        keyboard function N (1..11) or its name\n"
    "  macro:NAME-or-ID  play a macro (see 'quorvanectl macro list')\n"
    "  disabled          do nothing\n"
    "  default           the key's own function\n"
    "--list prints every name KEY and ACTION accept.\n";

constexpr const char* kListHint = "'quorvanectl assign --list' shows the names";

// ACTION split into its kind and its argument; the kind folded to lower case.
struct ActionText {
  std::string kind;
  std::string argument;
};

// The kind is the text before the first colon and the argument is everything after it, so
// 'macro:a:b' gives the argument 'a:b'. default and disabled must have no colon at all, while the
// other four kinds need a colon and a non-empty argument. For example, 'Key:' fails and 'DEFAULT'
// passes with the kind 'default'.
bool SplitAction(const std::string& text, ActionText* action) {
  const auto colon = text.find(':');
  action->kind = vocabulary::FoldCase(text.substr(0, colon));
  action->argument = colon == std::string::npos ? "" : text.substr(colon + 1);
  if (action->kind == "default" || action->kind == "disabled") return colon == std::string::npos;
  return colon != std::string::npos && !action->argument.empty() &&
         (action->kind == "key" || action->kind == "media" || action->kind == "function" ||
          action->kind == "macro");
}

// Looks up the text of function `number`, counted from 1, in the language `language`; PrintList
// takes language 0 as the English text.
std::string FunctionName(int number, int language) {
  return settings::LookupText("FUNC_KEY_DESC" + std::to_string(number), language);
}

// function:N takes 1..11, or the function's text in English or the current
// language.
int FunctionNumber(const std::string& argument) {
  // A number in 1..kKeyboardFunctionCount is taken as it is. Otherwise every function's name in
  // language 0 and in the current language goes into one list. The number of the match is
  // returned, or 0 when nothing matches, which RunAssign reports as an unknown function.
  if (const auto number = vocabulary::WholeNumber(argument, 1, model::kKeyboardFunctionCount))
    return *number;
  vocabulary::NameList names;
  for (const int language : {0, settings::LanguageIndex()})
    for (int n = 1; n <= model::kKeyboardFunctionCount; ++n)
      names.Add(FunctionName(n, language), n);
  return names.Find(argument).value.value_or(0);
}

// Scans all kMapEntries entries of the keyboard's factory map for `code`, so a key this program
// knows but this keyboard lacks can be refused.
bool KeyboardHasKey(const model::KeyMapBlock& factory, model::KeyCode code) {
  for (int k = 0; k < model::kMapEntries; ++k)
    if (model::CodeOfEntry(model::EntryAt(factory, k)) == code) return true;
  return false;
}

// Each name as the window shows it in English, then the other names it is
// taken by.
void PrintKeys(const char* heading, vocabulary::KeyKind kind) {
  std::printf("%s\n", heading);
  for (const vocabulary::KeyEntry& key : vocabulary::KeyEntries()) {
    if (key.kind != kind) continue;
    std::string others;
    // Joins the other names with ', '; a key without other names is printed alone, without the
    // padded column.
    for (const std::string& name : vocabulary::OtherKeyNames(key.code))
      others += (others.empty() ? "" : ", ") + name;
    const std::string name = TerminalText(vocabulary::KeyNameOf(key.code));
    if (others.empty())
      std::printf("  %s\n", name.c_str());
    else
      std::printf("  %-20s %s\n", name.c_str(), TerminalText(others).c_str());
  }
}

// The G keys get a line of their own because they are accepted only as KEY, never as key:NAME.
void PrintList() {
  std::printf("NAME                 ALSO\n");
  PrintKeys("Keys (KEY, and key:NAME):", vocabulary::KeyKind::kKey);
  std::printf("  G1 .. G18            the G keys (KEY only)\n");
  PrintKeys("Mouse (key:NAME):", vocabulary::KeyKind::kMouse);
  PrintKeys("Multimedia (media:NAME):", vocabulary::KeyKind::kMedia);
  std::printf("Keyboard functions (function:N or function:NAME):\n");
  const int language = settings::LanguageIndex();
  for (int n = 1; n <= model::kKeyboardFunctionCount; ++n) {
    const std::string english = FunctionName(n, 0);
    // The local name is added only when it differs from the English text, so with English as the
    // current language each function shows once.
    const std::string local = FunctionName(n, language);
    std::printf("  %-20d %s%s%s\n", n, TerminalText(english).c_str(), local != english ? ", " : "",
                local != english ? TerminalText(local).c_str() : "");
  }
  PrintKeys("In macros only:", vocabulary::KeyKind::kSystem);
}

}  // namespace

// Arguments are checked before the session is opened. Then the key is resolved, the assignment
// built and the keyboard read, and the profile and the key are checked. Finally the assignment is
// written under the store's mutex and applied, with 0 returned on success.
int RunAssign(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  std::vector<std::string> positional;
  bool list = false;
  // -1 means no --profile was given, and the keyboard's active profile is used then.
  int profile = -1;
  // Options and positional arguments may come in any order; a lone '-' counts as a positional
  // argument.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--profile") == 0) {
      if (i + 1 >= argc) return UsageError("--profile needs a number", kUsage);
      const auto slot = ParseProfile(argv[++i]);
      if (!slot) return UsageError(NoSuchProfile(argv[i]).c_str(), kUsage);
      profile = *slot;
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return UsageError((std::string("unknown option '") + argv[i] + "'").c_str(), kUsage);
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (list) {
    // --list refuses a key, an action or a --profile beside it.
    if (!positional.empty() || profile >= 0) return UsageError("--list takes nothing else", kUsage);
    auto session = CliSession::Open();
    PrintList();
    return 0;
  }
  if (positional.size() != 2) return UsageError("assign takes a key and an action", kUsage);
  ActionText actionText;
  // A malformed action is refused here, before the session is opened.
  if (!SplitAction(positional[1], &actionText))
    return UsageError(("'" + positional[1] + "' is not an action").c_str(), kUsage);

  auto session = CliSession::Open();
  const vocabulary::NameLookup key = vocabulary::FindKeyToAssign(positional[0]);
  if (!key.value) return Fail(vocabulary::UnknownNameMessage("key", positional[0], key, kListHint));
  const auto code = static_cast<model::KeyCode>(*key.value);
  const int slot = model::SlotOfCode(code);
  // G keys are numbered from 1 counting from kFirstGKey, so kFirstGKey + 2 gives 3; every other
  // code gives 0.
  const int gKey = code >= model::kFirstGKey ? code - model::kFirstGKey + 1 : 0;

  model::Assignment assignment;
  // default sets nothing and keeps the default-constructed Assignment. A macro is filled in only
  // after the store is locked, because its id and repeat count come from the store's macro list.
  if (actionText.kind == "disabled") {
    assignment.type = model::kActionDisabled;
  } else if (actionText.kind == "key") {
    const vocabulary::NameLookup target = vocabulary::FindTargetKey(actionText.argument);
    if (!target.value)
      return Fail(vocabulary::UnknownNameMessage("key", actionText.argument, target, kListHint));
    // The third field is 1 here, as it is for media and function; only a macro sets it to its
    // clamped repeat count.
    assignment = {model::kActionKey, static_cast<uint32_t>(*target.value), 1};
  } else if (actionText.kind == "media") {
    const vocabulary::NameLookup media = vocabulary::FindMedia(actionText.argument);
    if (!media.value)
      return Fail(vocabulary::UnknownNameMessage("multimedia function", actionText.argument, media,
                                                 kListHint));
    assignment = {model::kActionMedia, static_cast<uint32_t>(*media.value), 1};
  } else if (actionText.kind == "function") {
    const int number = FunctionNumber(actionText.argument);
    if (number == 0)
      return Fail("unknown keyboard function '" + actionText.argument + "'; they are 1.." +
                  std::to_string(model::kKeyboardFunctionCount) + ", see " + kListHint);
    // The store counts functions from 0, so function:1 is stored as 0.
    assignment = {model::kActionFunction, static_cast<uint32_t>(number - 1), 1};
  }

  // A failed load returns 1 with no further message here.
  if (!session->LoadFromKeyboard()) return 1;
  const int active = session->transfer().GetActiveSlot();
  if (profile < 0) profile = active;
  // The unreadable active profile is fatal only without --profile. With --profile, `profile` then
  // differs from `active`, so ApplyChanges writes all three profiles.
  if (profile < 0)
    return Fail("cannot read the keyboard's active profile: " +
                DescribeDeviceResult(*session, session->transfer().LastSettingsResult()));

  // The store has an entry for every key this program knows, but only the
  // keys of the keyboard's own map are ever written to it.
  if (!KeyboardHasKey(session->transfer().defaultMatrix().Get(), code))
    return Fail("this keyboard has no key " + positional[0]);

  model::ConfigStore& store = session->store();
  // Held until return, across the macro lookup, the write, ApplyChanges and the printout.
  std::lock_guard lock(store.mutex());
  if (actionText.kind == "macro") {
    std::string problem;
    // A negative position means no macro matched; `problem` then holds the message to show.
    const int position = FindMacro(store.Macros(), actionText.argument, &problem);
    if (position < 0) return Fail(problem);
    const model::MacroRecord& macro = store.Macros()[static_cast<std::size_t>(position)];
    assignment = {model::kActionMacro, macro.Id(), model::ClampRepeatCount(macro.RepeatCount())};
  }
  model::WriteAssignment(store, profile, slot, assignment);
  // A profile other than the active one is not part of the dialog's Apply,
  // which writes only the active profile: write all three then.
  if (const int status = ApplyChanges(*session, profile != active); status != 0) return status;
  // The description is built from what the store now holds for that profile and slot, read back
  // rather than taken from `assignment`.
  std::printf("%s\n", TerminalText(model::DescribeKey(code, gKey, store.ActionAt(profile, slot),
                                                      store.Macros()))
                          .c_str());
  return 0;
}

}  // namespace cli
