// Clicking as a player does.
#include "tools/levelbot/UiClicks.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace mbbot {

// Leaves in `point` the spot it tested. A hit on a descendant, such as a button's label, counts
// too, because the walk goes up the parents from whatever the raycast found.
bool HitsAtItsCentre(mb::Engine& engine, mb::GameObject& element, mb::Vec2& point) {
  if (!engine.Ui().ScreenPointOf(element, point)) return false;
  for (const mb::GameObject* g = engine.Ui().Raycast(point); g; g = g->Parent())
    if (g == &element) return true;
  return false;
}

// Needs two looks in a row with a hit and an unchanged x and y scale, so an element still growing
// is not returned; a miss starts the count again. It looks up to maxFrames + 1 times with a step
// between looks, and finds the object anew after each step.
mb::GameObject* WaitUntilClickable(mb::Engine& engine, const std::string& path, int maxFrames,
                                   const std::function<void()>& step) {
  mb::Vec3 lastScale{-1, -1, -1};
  for (int i = 0; i <= maxFrames; ++i) {
    mb::GameObject* g = engine.GetWorld().FindByPath(path);
    mb::Vec2 point;
    if (g && HitsAtItsCentre(engine, *g, point)) {
      const mb::Vec3 scale = g->GetTransform().LossyScale();
      const bool settled = std::abs(scale.x - lastScale.x) < 1e-4f && std::abs(scale.y - lastScale.y) < 1e-4f;
      lastScale = scale;
      if (settled) return g;
    } else {
      lastScale = {-1, -1, -1};
    }
    if (i < maxFrames) step();
  }
  return nullptr;
}

}  // namespace mbbot
