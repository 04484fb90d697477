/*
 * Keeps a tree of placements and works out world matrices only when they are read. Setters store
 * local values and mark the subtree dirty; LocalToWorld later rebuilds the matrices it needs from
 * the ancestors down. World position goes through that cached matrix, while world rotation and
 * scale are composed by walking the parent chain. Re-parenting also keeps the world's root lists,
 * the object's scene and its active state in step with the tree.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternals.h"

namespace mb {

void Transform::MarkDirty() {
  if (_dirty) return;  // invariant: a dirty transform's descendants are dirty too
  _dirty = true;
  // Reached only when a clean transform turns dirty, so several setters between two matrix reads
  // report the object once.
  if (_moveWatch != 0xffffffffu) _owner->GetWorld().Internal().NoteMoved(*_owner);
  for (Transform* c : _children) c->MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
  _localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quat r) {
  _localRotation = r;
  MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
  _localScale = s;
  MarkDirty();
}
void Transform::SetLocal(Vec3 p, Quat r, Vec3 s) {
  _localPosition = p;
  _localRotation = r;
  _localScale = s;
  MarkDirty();
}

const Mat4& Transform::LocalToWorld() const {
  if (_dirty) {
    Mat4 local = Mat4::TRS(_localPosition, _localRotation, _localScale);
    // The recursive call cleans every dirty ancestor first, so a clean transform never sits below
    // a dirty one; the early return in MarkDirty relies on this.
    _localToWorld = _parent ? _parent->LocalToWorld() * local : local;
    _dirty = false;
    ++_worldVersion;
  }
  return _localToWorld;
}

Quat Transform::Rotation() const {
  Quat r = _localRotation;
  for (const Transform* p = _parent; p; p = p->_parent) r = p->_localRotation * r;
  return r;
}

Vec3 Transform::LossyScale() const {
  Vec3 s = _localScale;
  for (const Transform* p = _parent; p; p = p->_parent) s = Scale(p->_localScale, s);
  return s;
}

void Transform::SetPosition(Vec3 world) {
  SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
  // World rotation is parent * local, so the local one is inverse(parent) * world.
  SetLocalRotation(_parent ? (_parent->Rotation().Inverse() * world).Normalized() : world);
}

// Only unlinks: adding the object to a root list and marking it dirty are left to the caller.
void Transform::DetachFromParent() {
  if (!_parent) return;
  auto& siblings = _parent->_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == _parent) return;
  if (parent && (parent == this || parent->IsChildOf(*this))) {
    assert(!"SetParent would make a cycle");
    return;
  }
  // Read before unlinking, because these values depend on the old parent chain.
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScale = LossyScale();
  GameObject& go = *_owner;
  World& world = go.GetWorld();

  if (_parent)
    DetachFromParent();
  else
    world.Internal().RemoveRoot(go);

  if (parent) {
    _parent = parent;
    parent->_children.push_back(this);
    world.Internal().MoveToScene(go, parent->_owner->GetScene());
  } else {
    world.Internal().AddRoot(go, go.GetScene());
  }

  if (keepWorld) {
    if (_parent) {
      _localPosition = _parent->InverseTransformPoint(worldPos);
      _localRotation = (_parent->Rotation().Inverse() * worldRot).Normalized();
      Vec3 ps = _parent->LossyScale();
      // A world scale of 6 under a parent scale of 2 gives a local 3; a parent axis of 0 gives 0
      // instead of a division by zero.
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
      _localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    } else {
      _localPosition = worldPos;
      _localRotation = worldRot;
      _localScale = worldScale;
    }
  }
  _dirty = false;  // force the subtree to be marked
  MarkDirty();
  // A root has no parent to switch it off, hence true.
  go.UpdateActiveInHierarchy(_parent ? _parent->_owner->ActiveInHierarchy() : true);
}

int Transform::SiblingIndex() const {
  if (!_parent) {
    if (Scene* s = _owner->GetScene()) {
      const auto& roots = s->RootObjects();
      auto it = std::find(roots.begin(), roots.end(), _owner);
      return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    return 0;
  }
  auto& siblings = _parent->_children;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!_parent) return;
  auto& siblings = _parent->_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // The size no longer counts this transform: among three children the highest index is 2, which
  // puts it last.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    // Without a slash the rest of the path is the last name. Empty parts are skipped, so "A//B"
    // equals "A/B" and an empty path returns this transform.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->_children)
      if (c->_owner->Name() == name) {
        // The first child of that name wins; a later namesake is not tried if the rest of the path
        // fails.
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* p = this; p; p = p->_parent)
    if (p == &ancestor) return true;
  return false;
}

}  // namespace mb
