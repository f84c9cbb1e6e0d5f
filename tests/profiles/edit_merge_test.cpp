// Laying the user's edits over another program's change: which side wins an
// entry and the macro list, and what collides.
#include "profiles/edit_merge.h"

#include <gtest/gtest.h>

#include <mutex>

#include "profiles/profile_file.h"
#include "tests/profiles/profile_bytes.h"

namespace {

using profiles::MergeResult;

// Two slots in profile 1; Set writes profile 1 only.
constexpr int kA = 0x1E, kB = 0x30;

// base is the common start, theirs the other program's change and mine the user's edits. All three
// begin as empty images, and LayEditsOver leaves the merged result in mine.
struct Stores {
  Stores() {
    for (model::ConfigStore* store : {&base, &theirs, &mine})
      profiles::CreateEmptyImage(*store, "", 0, true);
  }
  static void Set(model::ConfigStore& store, int slot, uint16_t type, uint32_t value = 0) {
    store.SetAction(1, slot, type, 0, value);
  }
  MergeResult Merge() { return profiles::LayEditsOver(base, theirs, mine); }
  model::ConfigStore base, theirs, mine;
};

TEST(EditMergeTest, EachEntryTakesTheSideThatChangedIt) {
  Stores s;
  Stores::Set(s.theirs, kA, model::kActionDisabled);    // theirs only
  Stores::Set(s.mine, kB, model::kActionKey, 0x30);     // mine only
  Stores::Set(s.theirs, 0x10, model::kActionDisabled);  // both, alike
  Stores::Set(s.mine, 0x10, model::kActionDisabled);
  ASSERT_EQ(s.Merge(), MergeResult::kMerged);
  EXPECT_EQ(s.mine.ActionAt(1, kA).type, model::kActionDisabled);
  EXPECT_EQ(s.mine.ActionAt(1, kB).type, model::kActionKey);
  EXPECT_EQ(s.mine.ActionAt(1, 0x10).type, model::kActionDisabled);
  // Neither side touched profile 0, so its entry stays at the default.
  EXPECT_EQ(s.mine.ActionAt(0, kA).type, model::kActionDefault) << "other profiles untouched";
}

TEST(EditMergeTest, TheSameEntryChangedDifferentlyCollidesAndChangesNothing) {
  Stores s;
  Stores::Set(s.theirs, kB, model::kActionDisabled);  // would be taken
  Stores::Set(s.theirs, kA, model::kActionDisabled);
  Stores::Set(s.mine, kA, model::kActionKey, 0x30);
  ASSERT_EQ(s.Merge(), MergeResult::kCollision);
  // Theirs also changed kB, which alone would be merged, but after the collision on kA mine keeps
  // kB at the default, so a collision merges nothing.
  EXPECT_EQ(s.mine.ActionAt(1, kB).type, model::kActionDefault) << "nothing half-merged";
}

TEST(EditMergeTest, MacroListsMergeOnlyWhenOneSideKeptItAndNoMacroKeyWasChosen) {
  const model::MacroList one = {profiletest::Macro(1, u"one")};
  const model::MacroList two = {profiletest::Macro(1, u"two")};
  const struct {
    const char* name;
    bool theirsChange, mineChange, mineMacroKey;
    MergeResult result;
    const char16_t* kept;  // the first macro's name afterwards
  } cases[] = {
      {"theirs alone", true, false, false, MergeResult::kMerged, u"two"},
      {"mine alone", false, true, false, MergeResult::kMerged, u"two"},
      {"both alike", true, true, false, MergeResult::kMerged, u"two"},
      {"theirs, and a key of mine plays a macro", true, false, true, MergeResult::kCollision,
       u"one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stores s;
    // All three start with the same list, so a side has changed it only where it is replaced
    // below.
    for (model::ConfigStore* store : {&s.base, &s.theirs, &s.mine}) store->ReplaceMacros(one);
    if (c.theirsChange) s.theirs.ReplaceMacros(two);
    if (c.mineChange) s.mine.ReplaceMacros(two);
    // A key of mine that plays a macro makes theirs' change to the list collide, and mine keeps
    // its own list.
    if (c.mineMacroKey) Stores::Set(s.mine, kA, model::kActionMacro, 1);
    ASSERT_EQ(s.Merge(), c.result);
    EXPECT_EQ(s.mine.Macros()[0].Name(), c.kept);
  }
  // Both changed it, differently: a collision.
  Stores s;
  for (model::ConfigStore* store : {&s.base, &s.theirs, &s.mine}) store->ReplaceMacros(one);
  s.theirs.ReplaceMacros(two);
  s.mine.ReplaceMacros({profiletest::Macro(2, u"three")});
  EXPECT_EQ(s.Merge(), MergeResult::kCollision);
}

}  // namespace
