// The player's blob: movement, the four touch actions, size, and the stage's commands.
#include "game/gameplay/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/audio/Haptics.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/GameState.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/InteractionManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/ScreenRouter.h"
#include "game/core/TutorialManager.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/FXController.h"
#include "game/gameplay/PlayerColliderController.h"
#include "game/gameplay/ToonAnimator.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

// Walks the blob forward each frame and turns touches and trigger contacts into changes of size,
// animation, camera and effects. Size goes through the PlayManager's observable value:
// SetCurrentSize writes it, the subscription made in Start copies it into _size, and the lines
// after a write rely on that copy. The grounded, squashing and spinning flags decide what a touch
// means, and Land sets them up for the next jump. Update also works out whether the blob is
// falling, which OnGround requires before it accepts a landing.
void PlayerController::Describe(mb::TypeBuilder<PlayerController>& t) {
  t.Field("speed", &PlayerController::speed);
  t.Field("spinDuration", &PlayerController::_spinDuration);
  t.Field("squashWrapper", &PlayerController::squashWrapper);
}

// Grows from 1 at size 0 to 2 at size 20 and stays there: size 5 gives 1.25, size 40 gives 2.
float PlayerController::SpeedFactor(float size) { return 1 + std::clamp(size / 20, 0.0f, 1.0f); }

void PlayerController::Start() {
  mb::Transform& blob = GetTransform();
  _currentSpeed = 0;
  _firstPositionX = blob.Position().x;
  _touching.reserve(kGroundQueryRoom);
  // A frame for the stop's routine among the routines' free ones (made and ended here without
  // running), so that stopping in the goal area allocates nothing.
  { mb::Routine ready = StopAtPos(0, nullptr); }

  _toonAnimator = GetGameObject().GetComponent<ToonAnimator>();
  if (!_toonAnimator) mb::Log::Error("[PlayerController] \"" + GetGameObject().Name() + "\" has no ToonAnimator");
  _fxController = GetGameObject().GetComponent<FXController>();
  if (mb::Camera* camera = mb::Camera::Main(GetWorld()))
    _cameraController = camera->GetGameObject().GetComponent<CameraController>();

  if (!SaveData::ContainsKey("controllable_jumping")) {
    const LevelManager* levels = LevelManager::Instance();
    const bool firstCleared = levels && !levels->DataList().empty() && levels->DataList()[0].isCleared;
    const bool remote = RemoteSettings::Client().GetBool("controllable_jumping", false);
    SaveData::SetInt("controllable_jumping", remote || firstCleared ? 1 : 0);
  }

  const int playerLayer = GetWorld().Layers().IndexOf(layers::kPlayer);
  if (playerLayer >= 0) {
    GetGameObject().SetLayer(playerLayer);
    if (squashWrapper) squashWrapper->SetLayer(playerLayer);
  } else {
    mb::Log::Error("[PlayerController] No layer \"Player\"; the blob keeps its layers");
  }
  if (!squashWrapper) mb::Log::Error("[PlayerController] \"" + GetGameObject().Name() + "\" has no squash wrapper");

  ChangeCharacter(SaveData::GetString("CurrentCharacter", ""));

  const float startSize = static_cast<float>(StoredPlayerScale());
  if (auto* pm = PlayManager::Instance()) {
    pm->CurrentSize.Subscribe([this](const float& size) { _size = size; }).AddTo(*this);
    pm->CurrentSize = startSize;
  } else {
    _size = startSize;
  }
  if (auto* camera = _cameraController.Get()) {
    camera->FirstPlace(_size);
    camera->Idle(_size);
  }
  StartRoutine(LateStart());
  _isGoal = false;

  if (auto* input = InteractionManager::Instance()) {
    input->OnTouchDown()
        .Subscribe([this](const mb::Vec2&) {
          if (TutorialTouchDown(_isGrounded)) TouchDownAction();
        })
        .AddTo(*this);
    input->OnTouchUp()
        .Subscribe([this](const mb::Unit&) {
          if (TutorialTouchUp(_isGrounded)) TouchUpAction();
        })
        .AddTo(*this);
  }
  if (auto* pm = PlayManager::Instance()) {
    pm->OnGameStateChanged()
        .Where([](const State& s) { return s.CurrentGameState == GameState::Goal; })
        .Subscribe([this](const State&) { _isGoal = true; })
        .AddTo(*this);
  }
}

mb::Routine PlayerController::LateStart() {
  co_await mb::NextFrame();
  if (auto* animator = _toonAnimator.Get()) animator->Bigger(_size);
  SetSizeFXWalk(_size);
  // The size Reborn returns to, until SetFirstPos records a newer one.
  _firstSize = _size;
}

void PlayerController::Update() {
  const float dt = GetTime().deltaTime;
  mb::Transform& blob = GetTransform();
  if (_isTouching) _power += dt;
  mb::Vec3 p = blob.Position();
  _isFalling = _lastPosY > p.y;
  _lastPosY = p.y;
  p.x += dt * _currentSpeed * SpeedFactor(_size);
  blob.SetPosition(p);
  if (auto* pm = PlayManager::Instance()) pm->CurrentDistance = p.x - _firstPositionX;
  if (p.y < -10) {
    Land();
    SetBlobY(0);
  }
  RideGround();
}

// The frame's tweens move steps after every Update: following the ground once more when all has
// moved leaves the blob on its top at the frame's end, where the next contact update sees it, so a
// step that sinks does not slip out from under the blob's volume and drop it every frame.
void PlayerController::LateUpdate() { RideGround(); }

void PlayerController::RideGround() {
  if (_isGrounded && GetTransform().Position().y > 0)
    if (mb::GameObject* ground = _ground.Get()) SetBlobY(ground->GetTransform().Position().y);
}

void PlayerController::SetBlobY(float y) {
  mb::Transform& blob = GetTransform();
  mb::Vec3 p = blob.Position();
  p.y = y;
  blob.SetPosition(p);
}

void PlayerController::SetCurrentSize(float size) {
  if (auto* pm = PlayManager::Instance())
    pm->CurrentSize = size;
  else
    _size = size;
}

void PlayerController::TouchDownAction() {
  _isTouching = true;
  ToonAnimator* animator = _toonAnimator.Get();
  if (_isGrounded) {
    if (animator) animator->Squash();
    if (auto* camera = _cameraController.Get()) camera->ZoomIn();
    PlaySquash();
    _isSquashing = true;
  } else if (!_isSpined) {
    if (animator) animator->Spin(_spinDuration);
    PlaySpin();
    _isSpinning = true;
    _isSpined = true;
    StopRoutine(_spinTimer);
    _spinTimer = StartRoutine(SpinTimer());
  }
}

void PlayerController::TouchUpAction() {
  ToonAnimator* animator = _toonAnimator.Get();
  if (_isGrounded && _isSquashing) {
    const float squashTime = StoredControllableJumping() ? _power : 1;
    if (animator) animator->Jump(squashTime);
    if (auto* camera = _cameraController.Get()) camera->ZoomOut();
    PlayJump();
    StopFXWalk();
    _isGrounded = false;
    _isSquashing = false;
  } else if (!_isGrounded && _isSquashing) {
    StopFXWalk();
    _isSquashing = false;
  } else if (_isSpinning) {
    if (animator) animator->Fall(false);
    StopPlayerSound();
    _isSpinning = false;
    StopRoutine(std::exchange(_spinTimer, {}));
  }
  _isTouching = false;
  _power = GetTime().deltaTime;
}

// Belongs to the spin that started it: a release ends that spin and stops its timer, and a later spin
// replaces it, so a timer left over from an earlier spin never cuts a new one short.
mb::Routine PlayerController::SpinTimer() {
  co_await mb::WaitForSeconds(_spinDuration);
  _spinTimer = {};
  if (!_isSpinning) co_return;
  if (auto* animator = _toonAnimator.Get()) animator->Fall(false);
  StopPlayerSound();
  _isSpinning = false;
}

void PlayerController::HandleTriggerExit(mb::Collider& other) {
  mb::GameObject& ground = other.GetGameObject();
  if (!ground.CompareTag(tags::kGround)) return;
  if (!(GetTransform().Position().y > ground.GetTransform().Position().y - 0.01f) || !_isGrounded) return;
  if (mb::GameObject* next = GroundStillHolding(ground)) {
    _ground = next;
    return;
  }
  if (auto* animator = _toonAnimator.Get()) animator->Fall(_isSquashing);
  StopPlayerSound();
  _isGrounded = false;
  StopFXWalk();
}

// Walking from one ground volume onto an adjacent or overlapping one (a moving step among them), the
// contact volume already stands in the next when it leaves the last: that is no fall, and the next
// one becomes the ground the blob rides. Holding means the contact volume touches the other "Ground"
// volume and the blob is not below its top (the leave test's own margin); of several, the highest.
mb::GameObject* PlayerController::GroundStillHolding(const mb::GameObject& left) {
  const auto* contact = GetGameObject().GetComponentInChildren<PlayerColliderController>();
  const mb::Collider* volume = contact ? contact->GetGameObject().GetComponent<mb::Collider>() : nullptr;
  mb::PhysicsWorld* physics = volume ? volume->AttachedPhysics() : nullptr;
  if (!physics) return nullptr;
  const uint32_t groundMask = physics->LayerMask(layers::kGround);
  if (groundMask == 0) return nullptr;
  const mb::Bounds bounds = volume->WorldBounds();
  std::vector<mb::Collider*>& touching = _touching;
  touching.clear();
  physics->OverlapBox(bounds.Center(), bounds.Extents(), groundMask, touching);
  const float feetY = GetTransform().Position().y;
  mb::GameObject* holder = nullptr;
  for (mb::Collider* collider : touching) {
    mb::GameObject& other = collider->GetGameObject();
    if (&other == &left || !other.CompareTag(tags::kGround)) continue;
    const float top = other.GetTransform().Position().y;
    if (!(feetY > top - 0.01f)) continue;
    if (!holder || top > holder->GetTransform().Position().y) holder = &other;
  }
  return holder;
}

// Accepts a ground only on the way down, so rising through a platform does not land on it. The
// height is corrected after Land: a blob that sank to 2.9 on ground at 3 goes back to 3. The
// ground is remembered so that Update can hold the blob there.
void PlayerController::OnGround(mb::GameObject& ground) {
  if (_isGrounded || !_isFalling) return;
  Land();
  SetBlobY(ground.GetTransform().Position().y);
  _ground = &ground;
}

void PlayerController::Land() {
  if (auto* animator = _toonAnimator.Get()) {
    // A landing that keeps the squash skips the landing animation, so nothing else would stop the
    // fall that is still carrying the blob down.
    if (_isSquashing)
      animator->StopMotion();
    else
      animator->Land();
  }
  if (auto* camera = _cameraController.Get()) camera->SetOffsetWithAnimation(_size, GetTransform().Position().y);
  PlayFXLand();
  PlayFXWalk();
  PlayLand();
  _isGrounded = true;
  // Gives back the spin used in the air.
  _isSpined = false;
}

// Only isNum mode labels the blobs, and a contact removes the blob's label. Without it the contact
// reports its size change (rounded, negative for an enemy) with the player's position and new size.
void PlayerController::ContactLabel(mb::GameObject& other) {
  const auto* gm = GameManager::Instance();
  if (gm && gm->isNum) {
    DestroyBlobSize(other.GetTransform());
    return;
  }
  const int n = static_cast<int>(std::nearbyint(other.GetTransform().LocalScale().x));
  if (auto* screens = GetWorld().Get<ScreenRouter>())
    screens->ShowLevelDiff(GetTransform().Position(), other.CompareTag(tags::kEnemy) ? -n : n, _size);
}

void PlayerController::DestroyBlobSize(mb::Transform& tr) {
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->DestroyBlobSize(tr);
}

void PlayerController::HandleTriggerEnter(mb::Collider& other) {
  mb::GameObject& blob = other.GetGameObject();
  const float sizeDiff = blob.GetTransform().LocalScale().x;
  if (blob.CompareTag(tags::kItemBigger)) {
    IncreaseSize(sizeDiff);
    if (auto* camera = _cameraController.Get()) camera->SetOffsetWithAnimation(_size, GetTransform().Position().y);
    SetSizeFXWalk(_size);
    ContactLabel(blob);
  }
  if (blob.CompareTag(tags::kEnemy)) {
    auto* pm = PlayManager::Instance();
    SetCurrentSize((pm ? pm->CurrentSize.Value() : _size) - sizeDiff);
    ContactLabel(blob);
    ToonAnimator* animator = _toonAnimator.Get();
    if (_size >= 0.5f) {
      if (animator) animator->Smaller(_size);
      SetSizeFXWalk(_size);
      PlaySmaller();
      if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->MediumTap();
      if (auto* camera = _cameraController.Get()) camera->SetOffsetWithAnimation(_size, GetTransform().Position().y);
      if (auto* enemy = blob.GetComponent<BlobController>()) enemy->Crash();
    } else {
      if (pm) pm->EndGame();
      if (_isGoal) return;
      SetContactLayer(layers::kInvincible);
      if (animator) animator->Smaller(0);
      PlayCrash();
      PlayFXCrash();
      ShowModel(false);
    }
  }
}

// Leaves the camera and the walk effect to the caller; HandleTriggerEnter updates both right after
// this.
void PlayerController::IncreaseSize(float sizeDiff) {
  auto* pm = PlayManager::Instance();
  SetCurrentSize((pm ? pm->CurrentSize.Value() : _size) + sizeDiff);
  if (auto* animator = _toonAnimator.Get()) animator->Bigger(_size);
  if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->LightTap();
  PlayBigger();
}

void PlayerController::SetContactLayer(const char* layerName) {
  // The contact volume has to stay the blob's first child, as it is found by position alone. A
  // missing child or layer changes nothing.
  mb::Transform* contact = GetTransform().GetChild(0);
  const int layer = GetWorld().Layers().IndexOf(layerName);
  if (contact && layer >= 0) contact->GetGameObject().SetLayer(layer);
}

void PlayerController::Walk(bool enableFX) {
  _currentSpeed = speed;
  SetFXWalkActive(enableFX);
  // Undoes the parenting that StopAtPos may have done.
  GetTransform().SetParent(nullptr, true);
}

// The camera swings out at once, while the blob keeps walking until it reaches posX.
void PlayerController::Stop(float posX, mb::Transform* parent) {
  StartRoutine(StopAtPos(posX, parent ? &parent->GetGameObject() : nullptr));
  if (auto* camera = _cameraController.Get()) camera->StopArea(_size);
}

// The parent is held as a reference, not a plain pointer, because the wait can span many frames;
// an empty one leaves the blob without a parent. A blob already at or past x stops without
// waiting.
mb::Routine PlayerController::StopAtPos(float x, mb::Ref<mb::GameObject> parent) {
  while (GetTransform().Position().x < x) co_await mb::NextFrame();
  _currentSpeed = 0;
  StopFXWalk();
  mb::GameObject* holder = parent.Get();
  GetTransform().SetParent(holder ? &holder->GetTransform() : nullptr, true);
}

// Resumes the run where the blob stands, at the recorded size. The contact layer changes only when
// the blinking is over, so after a crash the blob stays on the invincible layer until then.
void PlayerController::Reborn() {
  SetCurrentSize(_firstSize);
  if (auto* animator = _toonAnimator.Get()) animator->Bigger(_firstSize);
  if (auto* camera = _cameraController.Get()) camera->SetOffsetWithAnimation(_firstSize, GetTransform().Position().y);
  _currentSpeed = speed;
  StartRoutine(ColliderTimer());
}

mb::Routine PlayerController::ColliderTimer() {
  ShowModel(true);
  for (int i = 0; i < 6; ++i) {
    co_await mb::WaitForSeconds(0.2);
    ShowModel(i % 2 == 1);
  }
  SetContactLayer(layers::kPlayer);
}

// The whole model, its body and every detail a character wears (ears, hats, horns) and its face:
// a crash hides it all and the blink after a hit blinks it all.
void PlayerController::ShowModel(bool visible) {
  mb::GameObject* model = squashWrapper.Get() ? squashWrapper.Get() : &GetGameObject();
  _modelRenderers.clear();
  model->GetComponentsInChildren<mb::MeshRenderer>(_modelRenderers, true);
  for (mb::MeshRenderer* m : _modelRenderers) m->SetEnabled(visible);
  _modelFaces.clear();
  model->GetComponentsInChildren<mb::FaceSprite>(_modelFaces, true);
  for (mb::FaceSprite* f : _modelFaces) f->SetEnabled(visible);
}

// Sends the blob back to its start position with its present size, which becomes the size Reborn
// restores.
void PlayerController::SetFirstPos() {
  auto* pm = PlayManager::Instance();
  _firstSize = pm ? pm->CurrentSize.Value() : _size;
  if (auto* animator = _toonAnimator.Get()) animator->Bigger(_firstSize);
  GetTransform().SetPosition(mb::Vec3{_firstPositionX, 0, 0});
  if (auto* camera = _cameraController.Get()) camera->SetOffsetWithAnimation(_firstSize, 0);
  _currentSpeed = speed;
}

void PlayerController::ChangeCharacter(const std::string& id) {
  mb::GameObject* wrapper = squashWrapper.Get();
  const ResourceManager* resources = ResourceManager::Instance();
  // This and the two checks below return before the old model is touched, so a failed change keeps
  // the current character.
  if (!wrapper || !resources) return;
  const mb::Prefab& model = resources->GetPlayer(id);
  if (!model) return;
  mb::Transform& wrapperTransform = wrapper->GetTransform();
  mb::Transform* old = wrapperTransform.GetChild(0);
  const mb::Vec3 at = old ? old->Position() : wrapperTransform.Position();
  mb::GameObject* created = GetWorld().Instantiate(model, at, mb::Quat{}, &wrapperTransform);
  if (!created) return;
  mb::Transform& fresh = created->GetTransform();
  // The animator and the blink take the wrapper's first child as the model, already in this frame
  // while the old one waits for its deferred destroy.
  fresh.SetSiblingIndex(0);
  if (old) {
    // The new model takes over the old one's scale, so a change of character does not alter how
    // big the blob looks.
    fresh.SetLocalScale(old->LocalScale());
    GetWorld().Destroy(&old->GetGameObject());
  }
  if (auto* face = created->GetComponentInChildren<mb::FaceSprite>())
    if (auto* animator = _toonAnimator.Get()) animator->SetFaceRender(face);
  // A model without particles leaves the walk effect as it was.
  if (created->GetComponentInChildren<mb::ParticleSystem>()) SetFXWalk(*created);
}

// Effects and sounds: a player without an effects controller or a game without an audio manager
// (a test world) simply stays without them.
void PlayerController::SetFXWalkActive(bool enable) {
  if (auto* fx = _fxController.Get()) fx->SetFXWalkActive(enable);
}
void PlayerController::SetSizeFXWalk(float size) {
  if (auto* fx = _fxController.Get()) fx->SetSizeFXWalk(size);
}
void PlayerController::PlayFXLand() {
  if (auto* fx = _fxController.Get()) fx->PlayFXLand();
}
void PlayerController::PlayFXCrash() {
  if (auto* fx = _fxController.Get()) fx->PlayFXCrash();
}
void PlayerController::PlayFXWalk() {
  if (auto* fx = _fxController.Get())
    if (mb::ParticleSystem* dust = fx->FXWalk()) dust->Play();
}
void PlayerController::StopFXWalk() {
  if (auto* fx = _fxController.Get())
    if (mb::ParticleSystem* dust = fx->FXWalk()) dust->Stop();
}
// The new model's dust starts at the blob's size rather than at its template's.
void PlayerController::SetFXWalk(mb::GameObject& model) {
  auto* fx = _fxController.Get();
  if (!fx) return;
  fx->SetFXWalk(model.GetComponentInChildren<mb::ParticleSystem>());
  fx->SetSizeFXWalk(_size);
}
void PlayerController::PlaySquash() {
  if (auto* audio = AudioManager::Instance()) audio->PlaySquash();
}
void PlayerController::PlayJump() {
  if (auto* audio = AudioManager::Instance()) audio->PlayJump();
}
void PlayerController::PlaySpin() {
  if (auto* audio = AudioManager::Instance()) audio->PlaySpin();
}
void PlayerController::PlayLand() {
  if (auto* audio = AudioManager::Instance()) audio->PlayLand();
}
void PlayerController::PlayBigger() {
  if (auto* audio = AudioManager::Instance()) audio->PlayBigger();
}
void PlayerController::PlaySmaller() {
  if (auto* audio = AudioManager::Instance()) audio->PlaySmaller();
}
void PlayerController::PlayCrash() {
  if (auto* audio = AudioManager::Instance()) audio->PlayCrash();
}
void PlayerController::StopPlayerSound() {
  if (auto* audio = AudioManager::Instance()) audio->StopPlayer();
}

bool PlayerController::TutorialTouchDown(bool isGround) {
  TutorialManager* tutorial = TutorialManager::Instance();
  return !tutorial || tutorial->TouchDown(isGround);
}
bool PlayerController::TutorialTouchUp(bool isGround) {
  TutorialManager* tutorial = TutorialManager::Instance();
  return !tutorial || tutorial->TouchUp(isGround);
}

}  // namespace mallowby
