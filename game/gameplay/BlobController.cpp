// Friendly and enemy blobs: signed size label, drift, pulse, model swap and crash.
#include "game/gameplay/BlobController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Label.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/GameManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/ScreenRouter.h"

namespace mallowby {

// Runs a blob from its start to its removal. Start fixes the sign from the tag, writes the label
// and sets up endless drift and pulse tweens; the pulse calls UpdateLabel as the scale changes,
// because the local x-scale is the size shown. Model swaps replace just the character child, so
// the blob's own scale, label and tweens carry on. Contact with the player leads to Crash, which
// ends the blob once.
void BlobController::Describe(mb::TypeBuilder<BlobController>& t) {
  t.Field("character", &BlobController::character);
  t.Field("moveRange", &BlobController::moveRange);
  t.Field("scaleRange", &BlobController::scaleRange);
  t.Field("delay", &BlobController::delay);
  t.Field("speed", &BlobController::speed);
  t.Field("num", &BlobController::num);
  t.Field("fxCrash", &BlobController::fxCrash);
}

namespace {
// Round half to even (the default rounding mode), as sizes are shown everywhere.
int RoundedSize(float scale) { return static_cast<int>(std::nearbyint(scale)); }
}  // namespace

// The sign comes from the kind of blob and not from the scale, which is expected to be positive.
// The buffer fits any int: one sign, up to 11 characters for the number and the terminator make 13
// of the 16.
void BlobController::FormatSize(bool isFriend, float scale, char (&out)[16]) {
  std::snprintf(out, sizeof out, "%c%d", isFriend ? '+' : '-', RoundedSize(scale));
}

void BlobController::Start() {
  if (auto* gm = GameManager::Instance(); gm && gm->isNum) ShowBlobsSize();
  _isFriend = GetGameObject().CompareTag(tags::kItemBigger);
  UpdateLabel();
  // A crash moves the effect under the parent before the object itself goes at the end of the frame:
  // the parent's list keeps room for a few of them, so that a crash allocates nothing.
  if (mb::Transform* parent = GetTransform().Parent(); parent && fxCrash.Get())
    parent->ReserveChildren(parent->ChildCount() + kCrashRoom);

  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  mb::Transform& tr = GetTransform();

  const float moveLength = moveRange.Length();
  if (moveLength > 0.1f) {
    const float leg = speed < 0.1f ? moveLength * 0.125f : speed;
    tweens->Sequence()
        .Append(tweens->Move(tr, tr.Position() + moveRange, leg).SetEase(mb::Ease::InOutCubic))
        .SetLoops(-1, mb::LoopType::Yoyo)
        .SetDelay(delay)
        .SetLink(GetGameObject());
  }

  if (scaleRange > 0.1f) {
    const float leg = speed < 0.1f ? std::fabs(scaleRange) * 0.125f : speed;
    tweens->Sequence()
        .Append(tweens->LocalScale(tr, scaleRange, leg).SetEase(mb::Ease::InOutCubic))
        .SetLoops(-1, mb::LoopType::Yoyo)
        .SetDelay(delay)
        .SetLink(GetGameObject())
        .OnUpdate([this] { UpdateLabel(); });
  }
}

// Rewrites the label only when the rounded size changes: a pulsing blob updates every frame, and
// an unchanged text keeps the label's cached layout.
void BlobController::UpdateLabel() {
  mb::Label* label = num.Get();
  if (!label) return;
  const float scale = GetTransform().LocalScale().x;
  const int shown = RoundedSize(scale);
  // The starting _shownSize of 0x7fffffff matches no ordinary size, so the first call replaces
  // whatever text the label came with. An empty text is also rewritten even if the size is
  // unchanged.
  if (shown == _shownSize && !label->text.empty()) return;
  _shownSize = shown;
  char text[16];
  FormatSize(_isFriend, scale, text);
  label->text.assign(text);
}

void BlobController::ChangeFriend(const std::string& id) {
  if (auto* rm = ResourceManager::Instance())
    ChangeCharacter(rm->GetFriend(id));
  else
    mb::Log::Error("[BlobController] No ResourceManager: the friendly blob keeps its model");
}

void BlobController::ChangeEnemy(const std::string& id) {
  if (auto* rm = ResourceManager::Instance())
    ChangeCharacter(rm->GetEnemy(id));
  else
    mb::Log::Error("[BlobController] No ResourceManager: the enemy blob keeps its model");
}

void BlobController::ChangeCharacter(const mb::Prefab& preCharacter) {
  if (!preCharacter) {
    mb::Log::Error("[BlobController] No character template for " + GetGameObject().Name() + "; its model stays");
    return;
  }
  mb::World& world = GetWorld();
  mb::GameObject* old = character.Get();
  // Placement is read from the old model while it still exists. A blob without one gets the copy
  // at its own position with a local scale of one.
  const mb::Vec3 position = old ? old->GetTransform().Position() : GetTransform().Position();
  const mb::Vec3 scale = old ? old->GetTransform().LocalScale() : mb::Vec3::One();
  mb::GameObject* copy = world.Instantiate(preCharacter, position, mb::Quat::Identity(), &GetTransform());
  if (!copy) return;
  copy->GetTransform().SetLocalScale(scale);
  // The old model goes only after the copy exists, so a failed instantiation leaves the blob with
  // its body.
  if (old) world.Destroy(old);
  character = mb::Ref<mb::GameObject>(copy);
}

void BlobController::Crash() {
  // The blob lives on until the end of the frame, so another contact in that frame could get here
  // again and replay the burst.
  if (_crashed) return;
  _crashed = true;
  mb::World& world = GetWorld();
  if (mb::ParticleSystem* fx = fxCrash.Get()) {
    mb::GameObject& fxObject = fx->GetGameObject();
    // Moved out from under the blob first, since a burst still parented to it would be destroyed
    // along with it.
    fxObject.GetTransform().SetParent(GetTransform().Parent(), true);
    fx->Play(mb::ParticleScope::WithChildren);
    world.Destroy(&fxObject, 5.0f);
  }
  world.Destroy(&GetGameObject());
}

void BlobController::OnTriggerEnter(mb::Collider& other) {
  if (other.GetGameObject().CompareTag(tags::kPlayer)) Crash();
}

// The numeric size label that follows the blob on screen (isNum mode), kept by the HUD.
void BlobController::ShowBlobsSize() {
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->ShowBlobsSize(GetTransform());
}

}  // namespace mallowby
