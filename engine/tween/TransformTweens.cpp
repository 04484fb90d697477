// Tween shortcuts on a Transform. Each is a getter and a setter over the generic value tweens, linked
// to the transform's object so that no setter ever runs on a destroyed transform. Shortcuts for
// other components (image fill, anchored position, colour) follow the same pattern.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace mb {

// Builds a one-component tween from a getter and a setter that hold a raw pointer to the
// transform. The link set at the end is what stops the setter once the object is gone. A target
// outside the three cases leaves the handle empty, and SetLink then does nothing.
Tween TweenManager::AxisTween(Transform& transform, AxisTarget target, Axis axis, float value, float duration) {
  // The lambdas capture this pointer by value; capturing the reference by value would copy the
  // Transform itself.
  Transform* t = &transform;
  const int i = static_cast<int>(axis);
  Tween tween;
  switch (target) {
    case AxisTarget::LocalScale:
      tween = Float([t, i] { return t->LocalScale()[i]; },
                    [t, i](float v) {
                      // The whole vector is read again on every step and one component replaced,
                      // so tweens on different axes of the same transform can run at once without
                      // undoing each other.
                      Vec3 s = t->LocalScale();
                      s[i] = v;
                      t->SetLocalScale(s);
                    },
                    value, duration);
      break;
    case AxisTarget::WorldPosition:
      tween = Float([t, i] { return t->Position()[i]; },
                    [t, i](float v) {
                      Vec3 p = t->Position();
                      p[i] = v;
                      t->SetPosition(p);
                    },
                    value, duration);
      break;
    case AxisTarget::LocalPosition:
      tween = Float([t, i] { return t->LocalPosition()[i]; },
                    [t, i](float v) {
                      Vec3 p = t->LocalPosition();
                      p[i] = v;
                      t->SetLocalPosition(p);
                    },
                    value, duration);
      break;
  }
  // SetLink returns a reference to the local handle; returning by value copies it out before the
  // local goes away.
  return tween.SetLink(transform.GetGameObject());
}

// Writes all three components on each step, so an axis tween on the same position is overwritten
// by whichever of the two runs later in the frame.
Tween TweenManager::Move(Transform& transform, Vec3 worldPosition, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->Position(); }, [t](Vec3 v) { t->SetPosition(v); }, worldPosition, duration)
      .SetLink(transform.GetGameObject());
}
Tween TweenManager::Move(Transform& transform, Axis axis, float worldValue, float duration) {
  return AxisTween(transform, AxisTarget::WorldPosition, axis, worldValue, duration);
}

Tween TweenManager::LocalMove(Transform& transform, Vec3 localPosition, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, localPosition,
                 duration)
      .SetLink(transform.GetGameObject());
}
Tween TweenManager::LocalMove(Transform& transform, Axis axis, float localValue, float duration) {
  return AxisTween(transform, AxisTarget::LocalPosition, axis, localValue, duration);
}

Tween TweenManager::LocalScale(Transform& transform, Vec3 scale, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, scale, duration)
      .SetLink(transform.GetGameObject());
}
// Only the target is uniform. Each axis starts from its own current scale, so {1, 2, 1} going to 2
// changes x and z and leaves y at 2.
Tween TweenManager::LocalScale(Transform& transform, float uniformScale, float duration) {
  return LocalScale(transform, Vec3{uniformScale, uniformScale, uniformScale}, duration);
}
Tween TweenManager::LocalScale(Transform& transform, Axis axis, float value, float duration) {
  return AxisTween(transform, AxisTarget::LocalScale, axis, value, duration);
}

// Interpolates the three Euler angles separately and builds a quaternion from the result, so it
// does not look for the shortest turn. A start angle read as 350 with target 10 passes through 180
// at half progress, not through 0.
Tween TweenManager::LocalRotate(Transform& transform, Vec3 euler, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->LocalEulerAngles(); }, [t](Vec3 v) { t->SetLocalRotation(Quat::Euler(v)); }, euler,
                 duration)
      .SetLink(transform.GetGameObject());
}

}  // namespace mb
