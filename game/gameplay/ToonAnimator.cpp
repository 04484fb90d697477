// The squash-and-stretch recipes of the player's blob.
#include "game/gameplay/ToonAnimator.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/TweenManager.h"
#include "game/gameplay/FXController.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

// The quoted names are the keys scene data is stored under, so a member may be renamed but its key
// must stay. A scene's maxHeight holds only until the first Resize, which works it out anew from
// the size.
void ToonAnimator::Describe(mb::TypeBuilder<ToonAnimator>& t) {
  t.Field("squashedScale", &ToonAnimator::_squashedScale);
  t.Field("spinScale", &ToonAnimator::_spinScale);
  t.Field("squashDuration", &ToonAnimator::_squashDuration);
  t.Field("stretchedScale", &ToonAnimator::_stretchedScale);
  t.Field("jumpDuration", &ToonAnimator::_jumpDuration);
  t.Field("maxHeight", &ToonAnimator::_maxHeight);
  t.Field("faceNormal", &ToonAnimator::_faceNormal);
  t.Field("faceSquash", &ToonAnimator::_faceSquash);
  t.Field("faceStretch", &ToonAnimator::_faceStretch);
  t.Field("faceRenderer", &ToonAnimator::faceRenderer);
  t.Field("squashWrapper", &ToonAnimator::squashWrapper);
}

namespace {
// Designer data may hold a zero duration or height: such a ratio counts as 0.
float Ratio(float value, float over) { return over > 0 ? value / over : 0; }
}  // namespace

// Maps the hold time to a jump strength from 0.1 to 1: holding for half of squashDuration gives
// 0.1 + 0.9 * 0.5 = 0.55, and longer holds stay at 1. A zero squashDuration gives 0.1, so even
// then a jump leaves the ground.
float ToonAnimator::Charge(float squashTime, float squashDuration) {
  return 0.1f + 0.9f * std::clamp(Ratio(squashTime, squashDuration), 0.0f, 1.0f);
}

// Size 1 gives 12 units with controllable jumping and 9 without.
float ToonAnimator::MaxHeightFor(float size, bool controllableJumping) {
  return 2 * size + (controllableJumping ? 10.0f : 7.0f);
}

mb::Transform* ToonAnimator::Wrapper() const { return squashWrapper ? &squashWrapper->GetTransform() : nullptr; }

// Looked up on each call rather than kept, because a character change puts a new model in as the
// wrapper's first child.
mb::Transform* ToonAnimator::Model() const {
  mb::Transform* wrapper = Wrapper();
  return wrapper ? wrapper->GetChild(0) : nullptr;
}

void ToonAnimator::SetFace(mb::FaceExpression face) {
  if (mb::FaceSprite* renderer = faceRenderer.Get()) renderer->expression = face;
}

void ToonAnimator::Squash() {
  SetFace(_faceSquash);
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) return;
  EndSpinCues();
  // Every recipe for the wrapper's shape runs under this one id, so killing it first keeps two
  // recipes from writing the same scale.
  tw->Kill(_hashSquash);
  if (mb::Transform* w = Wrapper()) {
    // The height reaches its squashed value in half the time the width takes, and the pose then
    // holds until another recipe replaces it.
    tw->Sequence()
        .Append(tw->LocalScale(*w, mb::Axis::Y, _squashedScale.y, _squashDuration * 0.5f).SetEase(mb::Ease::OutExpo))
        .Join(tw->LocalScale(*w, mb::Axis::X, _squashedScale.x, _squashDuration).SetEase(mb::Ease::OutCubic))
        .Join(tw->LocalScale(*w, mb::Axis::Z, _squashedScale.z, _squashDuration).SetEase(mb::Ease::OutCubic))
        .SetId(_hashSquash)
        .SetLink(*this);
  }
  _isSquashing = true;
}

void ToonAnimator::Jump(float squashTime) {
  SetFace(_faceStretch);
  const float k = Charge(squashTime, _squashDuration);
  _isSquashing = false;
  // A weak jump is also a shorter one: k = 0.1 takes 0.37 of _jumpDuration, k = 1 all of it.
  const float d = _jumpDuration * (0.3f + 0.7f * std::clamp(k, 0.0f, 1.0f));
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) return;
  EndSpinCues();
  tw->Kill(_hashSquash);
  tw->Kill(_hashPos);
  if (mb::Transform* w = Wrapper()) {
    const mb::Vec3& st = _stretchedScale;
    const float lean = 1 - 0.3f * k;
    const float wide = 1 + 0.2f * k;
    // The first third stretches by a quarter of the designer's amount, scaled by k: a stretched y
    // of 1.4 at k = 1 gives 1.1. The other two thirds ease to a flatter, wider shape, 0.7 high and
    // 1.2 wide at k = 1, which Fall then takes over.
    tw->Sequence()
        .Append(tw->LocalScale(*w, mb::Axis::Y, 1 + k * (st.y - 1) * 0.25f, d / 3).SetEase(mb::Ease::OutCubic))
        .Join(tw->LocalScale(*w, mb::Axis::X, 1 + k * (st.x - 1) * 0.25f, d / 3).SetEase(mb::Ease::OutCubic))
        .Join(tw->LocalScale(*w, mb::Axis::Z, 1 + k * (st.z - 1) * 0.25f, d / 3).SetEase(mb::Ease::OutCubic))
        .Append(tw->LocalScale(*w, mb::Axis::Y, lean, 2 * d / 3).SetEase(mb::Ease::InOutCubic))
        .Join(tw->LocalScale(*w, mb::Axis::X, wide, 2 * d / 3).SetEase(mb::Ease::InOutCubic))
        .Join(tw->LocalScale(*w, mb::Axis::Z, wide, 2 * d / 3).SetEase(mb::Ease::InOutCubic))
        .SetId(_hashSquash)
        .SetLink(*this);
  }
  mb::Transform& blob = GetTransform();
  // The target is relative to where the blob stands, so jumps from raised ground reach just as
  // far. The flag is read when the rise ends, not when it starts.
  _rise = tw->Move(blob, mb::Axis::Y, blob.Position().y + k * _maxHeight, d)
              .SetEase(mb::Ease::OutCubic)
              .SetId(_hashPos)
              .SetLink(*this)
              .OnComplete([this] { Fall(_isSquashing); });
}

// With `isSquashing` the wrapper's scale is left alone, so a squash still held when the ground
// ends keeps its pose on the way down.
void ToonAnimator::Fall(bool isSquashing) {
  SetFace(_faceStretch);
  mb::Transform& blob = GetTransform();
  const float y0 = blob.Position().y;
  // Land measures the drop from here to choose how hard the landing looks.
  _fallPointY = y0;
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) return;
  mb::Transform* w = Wrapper();
  if (!isSquashing) {
    EndSpinCues();
    tw->Kill(_hashSquash);
    if (w) {
      // Two thirds of the way from the rest scale to the stretched one: a stretched y of 1.6 gives
      // 1.4.
      const mb::Vec3 stretched = mb::Vec3{1, 1, 1} + (_stretchedScale - mb::Vec3{1, 1, 1}) * (2.0f / 3.0f);
      tw->LocalScale(*w, stretched, 0.5f).SetEase(mb::Ease::InCubic).SetId(_hashSquash).SetLink(*this);
    }
  }
  // The first leg mirrors a full-height rise; the second keeps the blob dropping, for _maxHeight =
  // 9 the remaining 291 units in 0.5 s. Neither leg knows about the ground: Land or StopMotion has
  // to end them.
  _fall = tw->Sequence()
              .Append(tw->Move(blob, mb::Axis::Y, y0 - _maxHeight, _jumpDuration).SetEase(mb::Ease::InCubic))
              .Append(tw->Move(blob, mb::Axis::Y, y0 - 300, 0.5f).SetEase(mb::Ease::Linear))
              .SetId(_hashPos)
              .SetLink(*this);
  // Takes back the angle a spin cut short has left. It shares the squash id, so it has to come
  // after the kill above, which would otherwise remove it.
  if (w) tw->LocalRotate(*w, mb::Vec3{0, 0, 0}, 0).SetId(_hashSquash).SetLink(*this);
}

// Goes through the two handles and leaves the squash id alone, so the wrapper's pose carries on
// while the vertical motion ends.
void ToonAnimator::StopMotion() {
  _rise.Kill();
  _fall.Kill();
}

void ToonAnimator::Land() {
  SetFace(_faceStretch);
  const float y0 = GetTransform().Position().y;
  // Landing strength from 0.5 to 1: a drop of 4.5 with _maxHeight 9 gives 0.75, and a squashed y
  // of 0.6 then flattens to 0.7. Coming down above the fall point counts as no drop.
  const float m = 0.5f + 0.5f * std::clamp(Ratio(_fallPointY - y0, _maxHeight), 0.0f, 1.0f);
  const float d = _jumpDuration * m * 1.1f;
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) return;
  EndSpinCues();
  tw->Kill(_hashSquash);
  // Must happen before the caller sets the blob on the ground's top, or the fall would go on
  // overwriting that height. It precedes the wrapper check, so a blob without a wrapper stops too.
  tw->Kill(_hashPos);
  mb::Transform* w = Wrapper();
  if (!w) return;
  const mb::Vec3& sq = _squashedScale;
  tw->Sequence()
      .Append(tw->LocalScale(*w, mb::Axis::Y, 1 + m * (sq.y - 1), d / 3).SetEase(mb::Ease::OutExpo))
      .Join(tw->LocalScale(*w, mb::Axis::X, 1 + m * (sq.x - 1), d / 3).SetEase(mb::Ease::OutCubic))
      .Join(tw->LocalScale(*w, mb::Axis::Z, 1 + m * (sq.z - 1), d / 3).SetEase(mb::Ease::OutCubic))
      .AppendCallback([this] { SetFace(_faceNormal); })
      .Append(tw->LocalScale(*w, mb::Vec3{1, 1, 1}, 2 * d / 3).SetEase(mb::Ease::InOutCubic))
      .SetId(_hashSquash)
      .SetLink(*this)
      .OnComplete([this] { Idle(); });
}

void ToonAnimator::Idle() {
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) return;
  EndSpinCues();
  tw->Kill(_hashSquash);
  mb::Transform* w = Wrapper();
  if (!w) return;
  // One hundred legs of 0.5 s last 50 s; the count is even, so the last leg ends at the scale the
  // first began with.
  tw->Sequence()
      .Append(tw->LocalScale(*w, mb::Vec3{1.2f, 0.8f, 1.2f}, 0.5f).SetEase(mb::Ease::InOutCubic))
      .SetLoops(100, mb::LoopType::Yoyo)
      .SetId(_hashSquash)
      .SetLink(*this);
}

void ToonAnimator::Spin(float spinDuraion) {
  SetFace(_faceSquash);
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) return;
  // Needed before BeginSpinCues, which records the face's present values as its rest values: a
  // spin begun over another would otherwise record the altered ones.
  EndSpinCues();
  tw->Kill(_hashSquash);
  mb::Transform* w = Wrapper();
  if (!w) return;
  const float spinDuration = std::max(spinDuraion, 0.0f);
  // Ten turns a second: 2 s make 7200 degrees. A negative duration counts as 0, which gives no
  // turn and so no cues.
  const float turn = 360 * spinDuration * 10;
  tw->Sequence()
      .Append(tw->LocalScale(*w, mb::Axis::X, _spinScale.x, 0.2f).SetEase(mb::Ease::OutCubic))
      .Join(tw->LocalScale(*w, mb::Axis::Y, _spinScale.y, 0.2f).SetEase(mb::Ease::OutCubic))
      .Join(tw->LocalScale(*w, mb::Axis::Z, _spinScale.z, 0.2f).SetEase(mb::Ease::OutCubic))
      .Join(tw->LocalRotate(*w, mb::Vec3{0, turn, 0}, spinDuration).SetEase(mb::Ease::Linear))
      .SetId(_hashSquash)
      .SetLink(*this)
      .OnUpdate([this] { FollowSpin(); })
      .OnComplete([this] { EndSpinCues(); });
  BeginSpinCues(turn);
  // Adjusts the face at once instead of waiting for the sequence's first update.
  FollowSpin();
}

void ToonAnimator::BeginSpinCues(float turnDegrees) {
  if (turnDegrees == 0) return;
  _spinning = true;
  _spinTrail = turnDegrees > 0 ? kSpinGlintTrail : -kSpinGlintTrail;
  _spinBodies.clear();
  if (mb::Transform* model = Model()) {
    _spinMeshes.clear();
    model->GetGameObject().GetComponentsInChildren<mb::MeshRenderer>(_spinMeshes, true);
    for (mb::MeshRenderer* mesh : _spinMeshes) {
      if (mesh->sheen <= 0) continue;
      mesh->glint = kSpinGlint;
      mesh->glintTrail = _spinTrail;
      // Kept as references, since a character change may destroy the model while it spins;
      // _spinMeshes is only a scratch list.
      _spinBodies.emplace_back(mesh);
    }
  }
  // Remembered apart from faceRenderer, which SetFaceRender may replace during the spin, so that
  // EndSpinCues restores the face it recorded.
  _spinFace = faceRenderer.Get();
  if (mb::FaceSprite* face = _spinFace.Get()) {
    _spinFaceScale = face->GetTransform().LocalScale();
    _spinFacePosition = face->GetTransform().LocalPosition();
    _spinFaceInk = face->color.a;
    _spinFaceCheek = face->cheekColor.a;
  }
  if (auto* fx = GetGameObject().GetComponent<FXController>()) fx->SetFXSpinActive(true);
}

void ToonAnimator::FollowSpin() {
  mb::FaceSprite* face = _spinFace.Get();
  mb::Transform* w = Wrapper();
  if (!_spinning || !face || !w) return;
  // The wrapper's scale reaches the face through the model; undoing it keeps the face as drawn.
  constexpr float kLeast = 0.05f;  // a designer's zero scale leaves the face as the wrapper has it
  const mb::Vec3 s = w->LocalScale();
  // A wrapper y of 0.5 gives 2, and the two cancel out.
  const mb::Vec3 undo{s.x > kLeast ? 1 / s.x : 1, s.y > kLeast ? 1 / s.y : 1, s.z > kLeast ? 1 / s.z : 1};
  mb::Transform& t = face->GetTransform();
  t.SetLocalScale(mb::Vec3{_spinFaceScale.x * undo.x, _spinFaceScale.y * undo.y, _spinFaceScale.z * undo.z});
  // It stays on the rim where the wrapper puts it, lifted above the flattened body.
  const float lifted = std::max(_spinFacePosition.y, kSpinFaceLift * undo.y);
  // The least height is also multiplied by undo.y, so the wrapper's flattening does not lower it.
  t.SetLocalPosition(mb::Vec3{_spinFacePosition.x, lifted, _spinFacePosition.z});
  // Nothing of the flat body hides it on the far side of a turn: it fades out there, as it would
  // behind a round body, instead of showing its mirror image. Rotations only: this runs while the
  // tweens move the blob, and leaves the world matrices to be worked out after them.
  float shown = 1;
  if (const mb::Camera* camera = mb::Camera::Main(GetWorld())) {
    const mb::Vec3 outward = -t.Forward();  // the face looks along its local -z
    // Fully shown from a dot product of 0.2 up, a third at 0 (side-on), hidden from -0.1 down.
    shown = std::clamp((mb::Dot(outward, -camera->GetTransform().Forward()) + 0.1f) / 0.3f, 0.0f, 1.0f);
  }
  // Taken from the recorded alpha rather than the current one, or the fading would compound with
  // each update.
  face->color.a = _spinFaceInk * shown;
  face->cheekColor.a = _spinFaceCheek * shown;
}

// The recipes call this before killing the squash id, and the spin's own completion calls it too;
// the flag makes repeated calls harmless, so rest values are written back once per spin.
void ToonAnimator::EndSpinCues() {
  if (!_spinning) return;
  _spinning = false;
  for (const mb::Ref<mb::MeshRenderer>& ref : _spinBodies) {
    if (mb::MeshRenderer* mesh = ref.Get()) {
      mesh->glint = 0;
      mesh->glintTrail = 0;
    }
  }
  _spinBodies.clear();
  if (mb::FaceSprite* face = _spinFace.Get()) {
    face->GetTransform().SetLocalScale(_spinFaceScale);
    face->GetTransform().SetLocalPosition(_spinFacePosition);
    face->color.a = _spinFaceInk;
    face->cheekColor.a = _spinFaceCheek;
  }
  _spinFace = nullptr;
  if (auto* fx = GetGameObject().GetComponent<FXController>()) fx->SetFXSpinActive(false);
}

void ToonAnimator::Bigger(float size) { Resize(size, true); }
void ToonAnimator::Smaller(float size) { Resize(size, false); }

// Scales the model, not the wrapper, under an id of its own, so a size change plays alongside a
// squash, jump or fall and the two scales multiply.
void ToonAnimator::Resize(float size, bool grow) {
  SetFace(grow ? _faceSquash : _faceStretch);
  // A jump or fall already under way keeps the height it was started with.
  _maxHeight = MaxHeightFor(size, StoredControllableJumping());
  static constexpr float kGrow[5] = {1.1f, 0.95f, 1.03f, 0.98f, 1};
  static constexpr float kShrink[5] = {0.9f, 1.05f, 0.97f, 1.02f, 1};
  const float* factors = grow ? kGrow : kShrink;
  if (auto* tw = GetWorld().Get<mb::TweenManager>()) {
    tw->Kill(_hashBigger);
    if (mb::Transform* model = Model()) {
      mb::Sequence seq = tw->Sequence();
      // Five steps of 0.05 s swing around the new size and end exactly on it: growing to 2 passes
      // 2.2, 1.9, 2.06 and 1.96.
      seq.Append(tw->LocalScale(*model, factors[0] * size, 0.05f).SetEase(mb::Ease::OutCubic));
      for (int i = 1; i < 5; ++i)
        seq.Append(tw->LocalScale(*model, factors[i] * size, 0.05f).SetEase(mb::Ease::InOutCubic));
      seq.SetId(_hashBigger).SetLink(*this).OnComplete([this] { SetFace(_faceNormal); });
    }
  }
  if (mb::Transform* w = Wrapper()) {
    if (auto* box = w->GetGameObject().GetComponent<mb::BoxCollider>()) {
      // The collider takes the new size at once, without the swing. Its centre at half the height
      // keeps the bottom at the wrapper's origin: size 3 spans 0 to 3.
      box->SetSize(mb::Vec3{size, size, size});
      box->SetCenter(mb::Vec3{0, size * 0.5f, 0});
    }
  }
}

void ToonAnimator::SetFaceRender(mb::FaceSprite* render) {
  faceRenderer = render;
  if (render) render->expression = _faceNormal;
}

void ToonAnimator::Start() {
  // Room for the meshes of any character's model, so that the first spin of a run lists its glinting
  // meshes without allocating.
  _spinMeshes.reserve(kSpinMeshRoom);
  // At most one reference is listed per mesh, so the same room is enough.
  _spinBodies.reserve(kSpinMeshRoom);
  if (!squashWrapper)
    mb::Log::Warning("[ToonAnimator] \"" + GetGameObject().Name() + "\" has no squash wrapper; only its height is animated");
}

}  // namespace mallowby
