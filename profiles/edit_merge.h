// Laying the user's edits over what the keyboard holds now. `base` is what
// the store was read from (or last written), `theirs` what the keyboard holds
// now after another program wrote to it, `mine` the store with the user's
// edits since then. An entry or the macro list that only one side changed
// takes that side's value; one both changed differently is a collision.
#pragma once

#include "model/config_store.h"

namespace profiles {

enum class MergeResult {
  kMerged,     // the store now holds their changes and the user's edits
  kCollision,  // an edit touches what changed outside; the store untouched
};

// The caller holds the three stores' locks.
MergeResult LayEditsOver(const model::ConfigStore& base, const model::ConfigStore& theirs,
                         model::ConfigStore& mine);

}  // namespace profiles
