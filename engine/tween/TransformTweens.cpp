// Tween shortcuts on a Transform. Each is a getter and a setter over the generic value tweens, linked
// to the transform's object so that no setter ever runs on a destroyed transform. Shortcuts for
// other components (image fill, anchored position, colour) follow the same pattern.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace mb {

Tween TweenManager::AxisTween(Transform& transform, int axis, bool world, bool scale, float value, float duration) {
  Transform* t = &transform;
  Tween tween;
  if (scale) {
    tween = Float([t, axis] { return t->LocalScale()[axis]; },
                  [t, axis](float v) {
                    Vec3 s = t->LocalScale();
                    s[axis] = v;
                    t->SetLocalScale(s);
                  },
                  value, duration);
  } else if (world) {
    tween = Float([t, axis] { return t->Position()[axis]; },
                  [t, axis](float v) {
                    Vec3 p = t->Position();
                    p[axis] = v;
                    t->SetPosition(p);
                  },
                  value, duration);
  } else {
    tween = Float([t, axis] { return t->LocalPosition()[axis]; },
                  [t, axis](float v) {
                    Vec3 p = t->LocalPosition();
                    p[axis] = v;
                    t->SetLocalPosition(p);
                  },
                  value, duration);
  }
  return tween.SetLink(transform.GetGameObject());
}

Tween TweenManager::Move(Transform& transform, Vec3 worldPosition, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->Position(); }, [t](Vec3 v) { t->SetPosition(v); }, worldPosition, duration)
      .SetLink(transform.GetGameObject());
}
Tween TweenManager::MoveX(Transform& transform, float x, float duration) {
  return AxisTween(transform, 0, true, false, x, duration);
}
Tween TweenManager::MoveY(Transform& transform, float y, float duration) {
  return AxisTween(transform, 1, true, false, y, duration);
}
Tween TweenManager::MoveZ(Transform& transform, float z, float duration) {
  return AxisTween(transform, 2, true, false, z, duration);
}

Tween TweenManager::LocalMove(Transform& transform, Vec3 localPosition, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, localPosition,
                 duration)
      .SetLink(transform.GetGameObject());
}
Tween TweenManager::LocalMoveX(Transform& transform, float x, float duration) {
  return AxisTween(transform, 0, false, false, x, duration);
}
Tween TweenManager::LocalMoveY(Transform& transform, float y, float duration) {
  return AxisTween(transform, 1, false, false, y, duration);
}
Tween TweenManager::LocalMoveZ(Transform& transform, float z, float duration) {
  return AxisTween(transform, 2, false, false, z, duration);
}

Tween TweenManager::LocalScale(Transform& transform, Vec3 scale, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, scale, duration)
      .SetLink(transform.GetGameObject());
}
Tween TweenManager::LocalScale(Transform& transform, float uniformScale, float duration) {
  return LocalScale(transform, Vec3{uniformScale, uniformScale, uniformScale}, duration);
}
Tween TweenManager::LocalScaleX(Transform& transform, float x, float duration) {
  return AxisTween(transform, 0, false, true, x, duration);
}
Tween TweenManager::LocalScaleY(Transform& transform, float y, float duration) {
  return AxisTween(transform, 1, false, true, y, duration);
}
Tween TweenManager::LocalScaleZ(Transform& transform, float z, float duration) {
  return AxisTween(transform, 2, false, true, z, duration);
}

Tween TweenManager::LocalRotate(Transform& transform, Vec3 euler, float duration) {
  Transform* t = &transform;
  return Vector3([t] { return t->LocalEulerAngles(); }, [t](Vec3 v) { t->SetLocalRotation(Quat::Euler(v)); }, euler,
                 duration)
      .SetLink(transform.GetGameObject());
}

}  // namespace mb
