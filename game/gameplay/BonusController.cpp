// The goal area's enemy wall.
#include "game/gameplay/BonusController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/BlobController.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

// Builds the wall of enemies at the goal, with a density that follows how much size the course
// offers. Start asks the stage for that amount, turns it into a block count, and places six
// columns of five enemies per block, each dressed as the current character. It needs PlayManager's
// enemy template, and without a stage it builds the one-block minimum.
int BonusController::BlockCount(float biggerAmount) {
  return std::max(1, static_cast<int>(std::floor((biggerAmount - 6.0f) / 6.0f)) + 1);
}

// Even columns stand at 0, 3, 12, 27 and 48; odd ones halfway to the next row, at 1.5, 7.5, 19.5,
// 37.5 and 61.5, which staggers the wall.
float BonusController::RowHeight(int column, int row) {
  const float i = static_cast<float>(row);
  if (column % 2 == 0) return 3.0f * i * i;
  return 3.0f * (i * i + ((i + 1) * (i + 1) - i * i) * 0.5f);
}

void BonusController::Start() {
  auto* pm = PlayManager::Instance();
  if (!pm || !pm->preEnemy) {
    mb::Log::Error("[BonusController] No enemy template on the PlayManager: the goal has no wall");
    return;
  }
  auto* stage = StageManager::Instance();
  const float bigger = stage ? stage->BiggerAmount() : 0.0f;
  const int n = BlockCount(bigger);
  const int columns = 6 * n;
  // Spacing shrinks as columns grow, so the wall keeps to a 90-unit stretch. An amount of 20 gives
  // 3 blocks, hence 18 columns 5 apart; an amount of 5 gives 1 block, hence 6 columns 15 apart.
  const float spacing = 15.0f / static_cast<float>(n);

  std::string fallback;
  if (auto* rm = ResourceManager::Instance(); rm && !rm->ids.empty()) fallback = rm->ids[0];
  const std::string id = SaveData::GetString("CurrentCharacter", fallback);

  mb::World& world = GetWorld();
  mb::Transform& tr = GetTransform();
  const float baseX = tr.Position().x + 2.0f;
  for (int c = 0; c < columns; ++c) {
    const float x = baseX + spacing * static_cast<float>(c);
    for (int row = 0; row < 5; ++row) {
      mb::GameObject* enemy =
          world.Instantiate(pm->preEnemy, mb::Vec3{x, RowHeight(c, row), 0}, mb::Quat::Identity(), &tr);
      if (!enemy) return;
      enemy->GetTransform().SetLocalScale(mb::Vec3::One());
      if (auto* blob = enemy->GetComponent<BlobController>()) blob->ChangeEnemy(id);
    }
  }
}

}  // namespace mallowby
