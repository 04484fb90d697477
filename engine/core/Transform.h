// Placement of a GameObject: local position, rotation and scale under an optional parent, with the
// world matrix computed lazily. Children keep their order (sibling index).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace mb {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : _owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& GetGameObject() const { return *_owner; }

  Vec3 LocalPosition() const { return _localPosition; }
  Quat LocalRotation() const { return _localRotation; }
  Vec3 LocalScale() const { return _localScale; }
  Vec3 LocalEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat r);
  void SetLocalScale(Vec3 s);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  void SetLocal(Vec3 position, Quat rotation, Vec3 scale);

  Vec3 Position() const { return LocalToWorld().Translation(); }
  Quat Rotation() const;
  // The world scale, ignoring any skew from rotated, non-uniformly scaled parents.
  Vec3 LossyScale() const;
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().MultiplyPoint(local); }
  Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().MultiplyPoint(world); }
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

  Transform* Parent() const { return _parent; }
  // Re-parents. With `keepWorld` the world placement stays and the local one is recomputed;
  // otherwise the local placement stays. Null parent moves the object to the root of its scene.
  void SetParent(Transform* parent, bool keepWorld = true);
  size_t ChildCount() const { return _children.size(); }
  Transform* GetChild(size_t index) const { return index < _children.size() ? _children[index] : nullptr; }
  const std::vector<Transform*>& Children() const { return _children; }
  // Room for `count` children, so that objects moved under this one in play (an effect left behind
  // by a collected coin) do not grow the list.
  void ReserveChildren(size_t count) { _children.reserve(count); }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // Finds a descendant by a path of names separated by '/', e.g. "Wrapper/Model".
  Transform* Find(std::string_view path) const;
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;

  // Increases every time the world matrix is recomputed after a change; systems compare it to learn
  // whether the object moved since they last looked.
  uint32_t WorldVersion() const {
    LocalToWorld();
    return _worldVersion;
  }

 private:
  friend class GameObject;
  friend class World;
  void MarkDirty();
  void DetachFromParent();

  GameObject* _owner;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  Vec3 _localPosition{};
  Quat _localRotation{};
  Vec3 _localScale{1, 1, 1};
  mutable Mat4 _localToWorld{};
  mutable bool _dirty = false;
  mutable uint32_t _worldVersion = 0;
  // The tag of the watcher of this transform's moves (the physics world: its first collider on the
  // object), or none: each change that makes the watched clean transform dirty lists its object with
  // the world, so nobody has to poll it.
  uint32_t _moveWatch = 0xffffffffu;
};

}  // namespace mb
