#include "profiles/edit_merge.h"

#include <vector>

#include "model/profile_image.h"

namespace profiles {
namespace {

// What the keyboard keeps of an entry: the view flag and the reserved word
// are the program's own.
bool SameAction(const model::KeyAction& a, const model::KeyAction& b) {
  return a.type == b.type && a.extra == b.extra && a.value == b.value;
}

bool SameMacros(const model::MacroList& a, const model::MacroList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Id() != b[i].Id() || a[i].Name() != b[i].Name() ||
        a[i].RepeatCount() != b[i].RepeatCount() || a[i].PlayMode() != b[i].PlayMode() ||
        a[i].Actions() != b[i].Actions())
      return false;
  }
  return true;
}

struct Taken {
  int area;
  int entry;
  model::KeyAction action;
};

}  // namespace

MergeResult LayEditsOver(const model::ConfigStore& base, const model::ConfigStore& theirs,
                         model::ConfigStore& mine) {
  // First every collision is looked for; only then is anything changed.
  std::vector<Taken> taken;
  bool myMacroKeysChanged = false;
  for (int area = 0; area < 3; ++area) {
    for (int entry = 0; entry < model::kEntriesPerArea; ++entry) {
      const model::KeyAction was = base.ActionAt(area, entry);
      const model::KeyAction now = theirs.ActionAt(area, entry);
      const model::KeyAction edited = mine.ActionAt(area, entry);
      const bool iChanged = !SameAction(edited, was);
      if (iChanged && edited.type == model::kActionMacro) myMacroKeysChanged = true;
      if (SameAction(now, was) || SameAction(now, edited)) continue;
      if (iChanged) return MergeResult::kCollision;
      taken.push_back({area, entry, now});
    }
  }
  const bool theirMacrosChanged = !SameMacros(theirs.Macros(), base.Macros());
  const bool myMacrosChanged = !SameMacros(mine.Macros(), base.Macros());
  if (theirMacrosChanged && !SameMacros(theirs.Macros(), mine.Macros())) {
    // Macro keys name their macro by id: an edit that chose a macro, or an
    // edited list, means nothing against a list another program rewrote.
    if (myMacrosChanged || myMacroKeysChanged) return MergeResult::kCollision;
  }
  for (const Taken& t : taken)
    mine.SetAction(t.area, t.entry, t.action.type, t.action.extra, t.action.value);
  if (theirMacrosChanged && !myMacrosChanged) mine.ReplaceMacros(theirs.Macros());
  return MergeResult::kMerged;
}

}  // namespace profiles
