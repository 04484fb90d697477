// Whether each level can be played through: the level scenes are the ones a LevelManager lists
// (sceneNamesA) in any scene of the folder, each built by the real loader (nothing woken) and
// measured against the blob's own parameters, read from the player's components.
//
// The estimate is geometric and deliberately simple:
//   - the blob walks along its start's z at speed * SpeedFactor(size); its size starts at 1 (no
//     upgrades) and grows by every friendly blob it passes; enemies are cleared, never touched;
//   - a full jump rises MaxHeightFor(size) (controllable jumping off, the lower height) in the
//     animator's jump duration and falls back in as long; one spin per jump hovers at the top for the
//     player's spin duration;
//   - the blob is counted 2 x size wide (its flattened squash and spin shape), `size` tall;
//   - a moving thing occupies every place of its travel (blobs' and steps' moveRange, a blob's
//     pulse to scaleRange), and a step counts as floor at its resting height.
// A gap is a problem when it is wider than the jump-and-spin reach; an enemy on the lane when no jump
// (with its spin) keeps the blob above its top for its width plus the blob's; a coin, star, key or
// friend when it is off the lane or its bottom is above the top of the blob at the top of a jump.
// The reach uses the best play's size, so a problem means no play gets through.
//
// Goal layouts (a GoalController's preGoalA / preGoalB prefabs) are checked once each: their bonus
// blocks count in file order, so a block whose volume starts at or before an earlier block's would
// be touched first and leave the earlier one dead, and a block after the last one (isLastBonus, which
// ends the run) is never reached.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/assets/AssetCheck.h"

namespace mb::assets {

// One problem line per finding ("[Assets] <file> <json path>: <message>"). `passed(path)` tells
// whether a file passed the loader's checks: levels and layouts that did not are skipped, their
// problems being reported already.
std::vector<std::string> CheckLevels(const std::string& root, const std::vector<AssetFile>& files,
                                     const std::function<bool(const std::string&)>& passed);

}  // namespace mb::assets
