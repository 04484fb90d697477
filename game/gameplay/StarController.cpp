// Stars: counted once per run, then spinning fast.
#include "game/gameplay/StarController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenManager.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/PlayManager.h"

namespace mallowby {

void StarController::OnTriggerEnter(mb::Collider& other) {
  if (_isGot || !other.GetGameObject().CompareTag(tags::kPlayer)) return;
  // Nothing here clears the flag, so a later entry returns at the check above without counting
  // again or stacking a second spin.
  _isGot = true;
  if (auto* pm = PlayManager::Instance()) pm->CurrentStar = pm->CurrentStar.Value() + 1;
  if (auto* tweens = GetWorld().Get<mb::TweenManager>()) {
    mb::Transform& tr = GetTransform();
    // A full turn in 0.2 s is five turns per second. Restart jumps back to the starting angle,
    // which looks the same as the end angle.
    tweens->LocalRotate(tr, tr.LocalEulerAngles() + mb::Vec3{0, 360, 0}, 0.2f)
        .SetLoops(-1, mb::LoopType::Restart)
        .SetLink(GetGameObject());
  }
}

}  // namespace mallowby
