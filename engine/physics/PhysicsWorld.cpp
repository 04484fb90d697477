// PhysicsWorld: polling of collider state, contact bookkeeping, delivery of notifications, queries.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternals.h"
#include "engine/physics/Collider.h"

namespace mb {

namespace {

// Turns collider state into trigger notifications and answers box queries. A collider's slot
// number is shared by _proxies, _watch and the broadphase. Setters list slots in _dirty, Sync
// refreshes filter data and bounds and lists changed slots in _moved, and Step rebuilds the
// contacts of those slots, collecting events that it delivers afterwards. Queries run the same
// sync but leave _moved for the next Step. Slots are reused, so code that reads _dirty or _moved
// must check that an entry still applies.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Slab test of a box of half extents `h` moving from `c` along unit `d` (or standing still when d is
// zero) against `b`, over [0, maxT]. Closed intervals, so flat boxes and flat targets meet.
bool SweepBox(Vec3 c, Vec3 h, Vec3 d, float maxT, const Bounds& b, float& t, int& axis) {
  // Starting at 0 means that a box already overlapping at the start never raises tmin and returns
  // t = 0 with axis = -1.
  float tmin = 0, tmax = maxT;
  axis = -1;
  for (int i = 0; i < 3; ++i) {
    // Growing the target by h lets the moving box be treated as the point c. With c.x = 0, h.x =
    // 0.5, a target from 3 to 4 and d.x = 1, the slab is 2.5..4.5, so contact begins at t = 2.5 on
    // axis 0.
    float lo = b.min[i] - h[i], hi = b.max[i] + h[i];
    // Without motion on this axis the point is in the slab for the whole sweep or not at all;
    // dividing by zero could give NaN at the slab's edge.
    if (d[i] == 0) {
      if (c[i] < lo || c[i] > hi) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (lo - c[i]) * inv, t2 = (hi - c[i]) * inv;
    // A negative direction reaches hi first, so entry and exit change places.
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
    }
    if (t2 < tmax) tmax = t2;
    // Equality is still a hit: a flat target swept by a flat box has entry and exit at the same t.
    if (tmin > tmax) return false;
  }
  t = tmin;
  return true;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : _world(world) {
  if (!world.App().assetDirectory.empty())
    _matrix.LoadFile(world.App().assetDirectory + "/settings/layers.json", world.Layers());
  world.Provide<PhysicsWorld>(this);
  _stageCallback = world.AddStageCallback(FrameStage::Physics, [this] { Step(); });
  // Colliders enabled before this world existed take part from now on.
  std::vector<GameObject*> roots;
  world.RootObjects(roots);
  std::vector<Collider*> found;
  for (GameObject* r : roots) r->GetComponentsInChildren<Collider>(found);
  for (Collider* c : found)
    if (c->IsActiveAndEnabled()) Register(*c);
}

PhysicsWorld::~PhysicsWorld() {
  for (Proxy& p : _proxies)
    if (p.collider) {
      _world.Internal().SetMoveWatch(*p.object, World::Internals::kNoWatch);
      p.collider->_physics = nullptr;
      p.collider->_proxy = kNone;
    }
  _world.RemoveStageCallback(_stageCallback);
  if (_world.Get<PhysicsWorld>() == this) _world.Provide<PhysicsWorld>(nullptr);
}

// ---------------------------------------------------------------- layers

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (_matrix.Collides(a, b) == collide) return;
  _matrix.Set(a, b, collide);
  // No bounds changed, so the poll would notice nothing. Queuing every collider makes the next
  // Step drop pairs that no longer collide and add overlapping pairs that now do.
  for (uint32_t i = 0; i < _proxies.size(); ++i)
    if (_proxies[i].collider) Queue(i);
}

uint32_t PhysicsWorld::LayerMask(std::string_view layerName) const {
  int i = _world.Layers().IndexOf(layerName);
  return i < 0 || i >= LayerCollisionMatrix::kLayerCount ? 0u : 1u << i;
}

bool PhysicsWorld::LoadLayerCollisions(const std::string& path) {
  bool ok = _matrix.LoadFile(path, _world.Layers());
  for (uint32_t i = 0; i < _proxies.size(); ++i)
    if (_proxies[i].collider) Queue(i);
  return ok;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& c) {
  if (c._physics) return;
  uint32_t i;
  if (!_freeProxies.empty()) {
    i = _freeProxies.back();
    _freeProxies.pop_back();
  } else {
    i = static_cast<uint32_t>(_proxies.size());
    _proxies.emplace_back();
    _watch.emplace_back();
  }
  Proxy& p = _proxies[i];
  // Room for the usual handful of contacts, so a first touch in play allocates nothing.
  if (p.contacts.capacity() < 8) p.contacts.reserve(8);
  p.collider = &c;
  p.object = &c.GetGameObject();
  p.colliderId = c.Id();
  p.fresh = true;
  p.inBroadphase = false;
  p.queued = false;
  p.reportedLayer = false;
  p.reportedBounds = false;
  p.layer = CheckedLayer(p, p.object->Layer());
  p.trigger = c._isTrigger;
  // Chained to the object's other colliders; the world lists the object when it moves.
  p.nextOnObject = World::Internals::MoveWatch(*p.object);
  _world.Internal().SetMoveWatch(*p.object, i);
  _watch[i] = {p.object, p.object->GetTransform().WorldVersion(), p.object->Layer()};
  _dirty.push_back(i);
  c._physics = this;
  c._proxy = i;
  ++_colliderCount;
}

void PhysicsWorld::Unregister(Collider& c) {
  if (c._physics != this) return;
  uint32_t i = c._proxy;
  Proxy& p = _proxies[i];
  // Silent: a volume that stops taking part does not hear that it left anything.
  while (!p.contacts.empty()) RemoveContact(p.contacts.back());
  if (p.inBroadphase) _broadphase.Erase(i);
  const uint32_t head = World::Internals::MoveWatch(*p.object);
  if (head == i) {
    _world.Internal().SetMoveWatch(*p.object, p.nextOnObject);
  } else {
    uint32_t k = head;
    while (k != kNone && _proxies[k].nextOnObject != i) k = _proxies[k].nextOnObject;
    if (k != kNone) _proxies[k].nextOnObject = p.nextOnObject;
  }
  p.nextOnObject = kNone;
  p.collider = nullptr;
  p.object = nullptr;
  p.inBroadphase = false;
  _watch[i] = {};
  _freeProxies.push_back(i);
  c._physics = nullptr;
  c._proxy = kNone;
  --_colliderCount;
}

int PhysicsWorld::CheckedLayer(Proxy& p, int layer) {
  if (layer >= 0 && layer < LayerCollisionMatrix::kLayerCount) return layer;
  if (!p.reportedLayer) {
    p.reportedLayer = true;
    Log::Error("[Physics] " + p.object->Path() + ": layer " + std::to_string(layer) +
               " is out of range 0..31; its colliders act as on layer 0");
  }
  return 0;
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Queue(uint32_t i) {
  // The flag keeps a slot from being listed again however often it changes between two steps.
  Proxy& p = _proxies[i];
  if (p.queued) return;
  p.queued = true;
  _moved.push_back(i);
}

void PhysicsWorld::Changed(Collider& c) {
  if (c._physics != this) return;
  Proxy& p = _proxies[c._proxy];
  if (p.fresh) return;  // already listed
  p.fresh = true;
  _dirty.push_back(c._proxy);
}

// Brings one proxy up to date with its collider: filter data, then bounds.
void PhysicsWorld::Sync(uint32_t i, uint32_t version, int layer) {
  Proxy& p = _proxies[i];
  Collider& c = *p.collider;
  Watch& w = _watch[i];
  // Filter changes need a contact update even when the bounds stay the same, so they are queued
  // before the early return below.
  if (layer != w.layer || c._isTrigger != p.trigger) {
    p.layer = CheckedLayer(p, layer);
    p.trigger = c._isTrigger;
    _broadphase.SetLayerBit(i, 1u << p.layer);
    Queue(i);
  }
  w.layer = layer;
  if (!p.fresh && version == w.version) return;
  p.fresh = false;
  w.version = version;
  Bounds b = c.ComputeBounds(p.object->GetTransform().LocalToWorld());
  if (!b.IsFinite()) {
    if (!p.reportedBounds) {
      p.reportedBounds = true;
      Log::Error("[Physics] " + p.object->Path() +
                 ": collider bounds are not finite; it takes part in nothing until they are");
    }
    // Once out of the broadphase the collider is found by nothing, so the queued update removes
    // all its contacts without exit events.
    if (p.inBroadphase) {
      _broadphase.Erase(i);
      p.inBroadphase = false;
      Queue(i);
    }
    return;
  }
  if (!p.inBroadphase) {
    _broadphase.Insert(i, b, 1u << p.layer);
    p.inBroadphase = true;
    Queue(i);
  } else if (!(_broadphase.GetBounds(i) == b)) {
    // A new version does not prove new bounds, as after moving away and back; equal bounds cost no
    // contact update.
    _broadphase.Move(i, b);
    Queue(i);
  }
}

void PhysicsWorld::SyncTransforms(uint32_t layerMask) {
  // Setter changes first; the poll below then sees them as up to date unless the transform moved.
  for (size_t k = 0; k < _dirty.size(); ++k) {
    uint32_t i = _dirty[k];
    if (!_proxies[i].collider || !_proxies[i].fresh) continue;
    const GameObject& g = *_proxies[i].object;
    Sync(i, g.GetTransform().WorldVersion(), g.Layer());
  }
  _dirty.clear();
  // Only objects that moved or changed layer since the last look: the world lists them as their
  // transforms change, so still colliders cost nothing, however many there are. A query brings only
  // its own layers up to date; the others wait for the next look (the frame's step takes them all).
  _world.Internal().TakeMoved(_movedObjects);
  const size_t from = _moved.size();
  size_t kept = 0;
  for (size_t k = 0; k < _movedObjects.size(); ++k) {
    auto* g = static_cast<GameObject*>(_world.Objects().Get(_movedObjects[k]));
    if (!g) continue;
    const uint32_t version = g->GetTransform().WorldVersion();
    const int layer = g->Layer();
    bool waiting = false;
    for (uint32_t i = World::Internals::MoveWatch(*g); i != kNone; i = _proxies[i].nextOnObject) {
      const Watch& w = _watch[i];
      if (version == w.version && layer == w.layer) continue;
      if (!(layerMask & (1u << (layer & 31))) && !(layerMask & (1u << (w.layer & 31)))) {
        waiting = true;
        continue;
      }
      Sync(i, version, layer);
    }
    if (waiting) _movedObjects[kept++] = _movedObjects[k];
  }
  _movedObjects.resize(kept);
  // Those that moved are visited in the order they joined, as a poll of every collider would.
  std::sort(_moved.begin() + static_cast<long>(from), _moved.end());
}

// ---------------------------------------------------------------- contacts

bool PhysicsWorld::Pairs(const Proxy& p, const Proxy& q) const {
  // UpdateContacts applies the same rule in pieces, through the query mask and the tests in its
  // callback. Keep them in step, because this one decides whether a contact not seen again gets an
  // exit.
  return p.object != q.object && (p.trigger || q.trigger) && _matrix.Collides(p.layer, q.layer);
}

uint32_t PhysicsWorld::AddContact(uint32_t a, uint32_t b) {
  uint32_t slot;
  if (!_freeContacts.empty()) {
    slot = _freeContacts.back();
    _freeContacts.pop_back();
  } else {
    slot = static_cast<uint32_t>(_contacts.size());
    _contacts.emplace_back();
  }
  Contact& k = _contacts[slot];
  k.a = a;
  k.b = b;
  // ia and ib remember where the slot sits in each list, so removal needs no search.
  k.ia = static_cast<uint32_t>(_proxies[a].contacts.size());
  _proxies[a].contacts.push_back(slot);
  k.ib = static_cast<uint32_t>(_proxies[b].contacts.size());
  _proxies[b].contacts.push_back(slot);
  ++_contactCount;
  return slot;
}

void PhysicsWorld::RemoveFromList(uint32_t proxy, uint32_t index) {
  auto& list = _proxies[proxy].contacts;
  uint32_t last = list.back();
  // Removing index 0 from [7, 4, 9] gives [9, 4]; contact 9 must then be told that its place in
  // this proxy's list is 0. If the removed entry was the last, nothing moved.
  list[index] = last;
  list.pop_back();
  if (index < list.size()) {
    Contact& k = _contacts[last];
    (k.a == proxy ? k.ia : k.ib) = index;
  }
}

void PhysicsWorld::RemoveContact(uint32_t slot) {
  Contact& k = _contacts[slot];
  uint32_t a = k.a, b = k.b, ia = k.ia, ib = k.ib;
  RemoveFromList(a, ia);
  RemoveFromList(b, ib);
  // Marks the slot as free for GetContacts, which walks the whole array.
  _contacts[slot].a = kNone;
  _freeContacts.push_back(slot);
  --_contactCount;
}

void PhysicsWorld::UpdateContacts(uint32_t i) {
  const uint32_t stamp = ++_stamp;
  Proxy& p = _proxies[i];
  for (uint32_t slot : p.contacts) {
    const Contact& k = _contacts[slot];
    _proxies[k.a == i ? k.b : k.a].markKnown = stamp;
  }
  if (p.inBroadphase) {
    // The matrix is symmetric, so p's row filters the layers of the others.
    _broadphase.QueryAround(i, _matrix.Mask(p.layer), kContactSkin, [&](uint32_t id, const Bounds&) {
      if (id == i) return;
      Proxy& q = _proxies[id];
      if (q.object == p.object || !(p.trigger || q.trigger)) return;
      if (q.markKnown != stamp) {
        q.markKnown = stamp;
        AddContact(i, id);
        _events.push_back({p.collider, q.collider, p.colliderId, q.colliderId, true});
      }
      q.markSeen = stamp;
    });
  }
  // Swap-removal moves the last entry into the hole; walking backwards visits each entry once.
  for (size_t n = p.contacts.size(); n-- > 0;) {
    uint32_t slot = p.contacts[n];
    const Contact& k = _contacts[slot];
    uint32_t other = k.a == i ? k.b : k.a;
    Proxy& q = _proxies[other];
    if (q.markSeen == stamp) continue;
    // Only a geometric separation is a leave; a filter change or lost bounds end it silently.
    if (p.inBroadphase && q.inBroadphase && Pairs(p, q))
      _events.push_back({p.collider, q.collider, p.colliderId, q.colliderId, false});
    RemoveContact(slot);
  }
}

void PhysicsWorld::Step() {
  // A callback that calls Step returns here; a nested run would clear _events while the outer one
  // is still delivering them.
  if (_stepping) return;
  _stepping = true;
  SyncTransforms();
  _broadphase.Prepare();
  for (size_t k = 0; k < _moved.size(); ++k) {
    uint32_t i = _moved[k];
    Proxy& p = _proxies[i];
    if (!p.collider || !p.queued) continue;  // left since, or a slot listed twice after reuse
    p.queued = false;
    UpdateContacts(i);
  }
  // Emptied before delivery: a query inside a callback may sync and queue colliders, and those
  // entries must last until the next Step.
  _moved.clear();
  // Callbacks may register colliders (growing _proxies) or end contacts; _events itself only
  // grows here, so indices stay valid.
  for (size_t k = 0; k < _events.size(); ++k)
    if (!_events[k].enter) Deliver(_events[k]);
  for (size_t k = 0; k < _events.size(); ++k)
    if (_events[k].enter) Deliver(_events[k]);
  _events.clear();
  _stepping = false;
}

void PhysicsWorld::Deliver(const Event& e) {
  DeliverTo(e.a, e.aId, e.b, e.bId, e.enter);
  DeliverTo(e.b, e.bId, e.a, e.aId, e.enter);
}

void PhysicsWorld::DeliverTo(Collider* self, ObjectId selfId, Collider* other, ObjectId otherId, bool enter) {
  const ObjectTable& objects = _world.Objects();
  for (size_t k = 0;; ++k) {
    // Any call may destroy either side at once; ids tell before a pointer is touched.
    if (!objects.IsAlive(selfId) || !objects.IsAlive(otherId)) return;
    // Fetched anew on each turn, because the previous callback may have added or removed
    // components.
    const auto& components = self->GetGameObject().Components();
    if (k >= components.size()) return;
    Component* c = components[k].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (enter)
      c->OnTriggerEnter(*other);
    else
      c->OnTriggerExit(*other);
  }
}

// Answers from the stored contacts: a move since the last Step does not show yet, while a collider
// that unregistered has already lost its contacts.
bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
  if (a._physics != this || b._physics != this) return false;
  for (uint32_t slot : _proxies[a._proxy].contacts) {
    const Contact& k = _contacts[slot];
    if (k.a == b._proxy || k.b == b._proxy) return true;
  }
  return false;
}

void PhysicsWorld::GetContacts(std::vector<std::pair<Collider*, Collider*>>& out) const {
  // Unregister removes a collider's contacts before freeing its slot, so both pointers of a used
  // contact are set.
  for (const Contact& k : _contacts)
    if (k.a != kNone) out.emplace_back(_proxies[k.a].collider, _proxies[k.b].collider);
}

void PhysicsWorld::Reserve(size_t colliders, size_t contacts) {
  _proxies.reserve(colliders);
  _freeProxies.reserve(colliders);
  _moved.reserve(colliders);
  _movedObjects.reserve(colliders);
  _contacts.reserve(contacts);
  _freeContacts.reserve(contacts);
  _events.reserve(contacts);
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::ValidQuery(Vec3 center, Vec3 halfExtents) {
  if (Finite(center) && Finite(halfExtents)) return true;
  // One line per PhysicsWorld; a bad query repeated each frame would otherwise fill the log.
  if (!_reportedBadQuery) {
    _reportedBadQuery = true;
    Log::Error("[Physics] a box query with a non-finite centre or size hits nothing");
  }
  return false;
}

bool PhysicsWorld::BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance, uint32_t layerMask,
                           BoxHit& hit) {
  // Cleared before the checks, so a cast that fails leaves no earlier result in hit.
  hit = {};
  if (!ValidQuery(center, halfExtents) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0)
    return false;
  SyncTransforms(layerMask);
  // Negative half extents count by their size: (-1, 2, 0) becomes (1, 2, 0).
  Vec3 h = Abs(halfExtents);
  float length = direction.Length();
  Vec3 d = length > 1e-12f ? direction / length : Vec3{};
  // Without a usable direction the reach is 0 even if maxDistance is infinite, which leaves a
  // plain overlap test at the start.
  float reach = length > 1e-12f ? maxDistance : 0;
  Bounds swept = Bounds::FromCenterExtents(center, h);
  // Stretches the start box over the whole path: centre 0, half extent 0.5 and d.x = 1 over 10
  // units give x from -0.5 to 10.5. On a diagonal this covers more than the path, so SweepBox
  // still has to confirm each candidate.
  for (int i = 0; i < 3; ++i) {
    if (d[i] > 0) swept.max[i] = std::isinf(reach) ? reach : swept.max[i] + d[i] * reach;
    if (d[i] < 0) swept.min[i] = std::isinf(reach) ? -reach : swept.min[i] + d[i] * reach;
  }
  bool found = false;
  int hitAxis = -1;
  _broadphase.Query(swept, layerMask, [&](uint32_t id, const Bounds& b) {
    float t;
    int axis;
    if (!SweepBox(center, h, d, reach, b, t, axis)) return;
    if (found && t >= hit.distance) return;  // the first found wins a tie
    found = true;
    hitAxis = axis;
    hit.collider = _proxies[id].collider;
    hit.distance = t;
    hit.point = b.ClosestPoint(center + d * t);
  });
  if (found) {
    hit.normal = {};
    // A sweep towards +x meets the min.x face, whose normal is (-1, 0, 0). Axis -1 means no face
    // was crossed.
    if (hitAxis >= 0)
      hit.normal[hitAxis] = d[hitAxis] > 0 ? -1.0f : 1.0f;
    else
      hit.normal = -d;
  }
  return found;
}

size_t PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, uint32_t layerMask, std::vector<Collider*>& results) {
  if (!ValidQuery(center, halfExtents)) return 0;
  SyncTransforms(layerMask);
  // results may already hold entries from the caller; only those added here are counted.
  size_t before = results.size();
  _broadphase.Query(Bounds::FromCenterExtents(center, Abs(halfExtents)), layerMask,
                    [&](uint32_t id, const Bounds&) { results.push_back(_proxies[id].collider); });
  return results.size() - before;
}

}  // namespace mb
