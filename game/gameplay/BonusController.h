// The enemy wall of the goal area, built once at start-up: 6 × n columns of five size-1 enemies,
// n = max(1, floor(B / 6)) for the total size B the level's friendly blobs can give, spaced 15 / n
// apart from 2 units beyond this object; even columns at heights 0, 3, 12, 27, 48, odd ones at
// 1.5, 7.5, 19.5, 37.5, 61.5. The enemies wear the chosen character's enemy model.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class BonusController final : public mb::Component {
 public:
  // Blocks of six columns for a total obtainable size.
  static int BlockCount(float biggerAmount);
  // Height of row `row` (0..4) in column `column`.
  static float RowHeight(int column, int row);

  void Start() override;
};

}  // namespace mallowby
