// The physics world of one World: trigger contacts with enter and leave notifications, and box
// queries (a swept box and an overlap test) against layer masks.
//
// Construct it after the World and destroy it before; it publishes itself as the world's
// PhysicsWorld service and runs its contact update at frame stage 2 (FrameStage::Physics).
//
// Contacts, once per frame from the positions reached last frame:
//  - A pair is in contact while the world bounds of both colliders intersect (closed boxes: touching
//    counts), at least one of them is a trigger, they sit on different objects and their layers
//    collide (see LayerCollisionMatrix; SetLayerCollision changes it in code). Touching is measured
//    with a skin of kContactSkin: boxes that far apart or closer still touch, so faces placed flush
//    (a volume standing on another) stay in contact whatever the rounding of their bounds. The
//    queries below have no skin.
//  - A contact that starts since the last update sends OnTriggerEnter, one that ends OnTriggerExit, to
//    every enabled component of both objects, each receiving the other collider. A contact that starts
//    and ends between two updates sends nothing.
//  - Within one update every exit is sent before any enter. Otherwise changes go out in the order
//    they were found: colliders that moved (or changed) are visited in the order they joined (freed
//    places are reused), and each pair is told first to the visited collider's object, then to the
//    other's.
//  - A contact ends silently (no exit) when one of its colliders is disabled, deactivated or
//    destroyed, when its layer pair stops colliding (a layer change or a matrix change) or when it
//    stops being a trigger pair: volumes that switch layers must not hear that they left the ground.
//  - Notifications may create, destroy, deactivate or re-layer objects: every change is collected
//    first, then delivered; before each call the ids of both colliders are checked, so a collider
//    destroyed at once by an earlier call hears and is passed to nothing more. A deferred destroy
//    leaves it in play until the end of the frame, as everywhere else.
//  - Unmoved colliders cost nothing per frame: the world lists the objects of colliders whose
//    transforms (or a parent's) change or whose layers change, and only those are looked at, at the
//    frame's update and before each query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/LayerCollisionMatrix.h"

namespace mb {

class World;
class GameObject;
class Collider;

struct BoxHit {
  Collider* collider = nullptr;
  float distance = 0;  // along the sweep direction; 0 when the box overlaps the collider at its start
  Vec3 point{};        // the point of the collider's bounds nearest to the box centre at the hit
  Vec3 normal{};       // face of the collider's bounds that was hit; minus the direction at distance 0
};

class PhysicsWorld {
 public:
  // Gap at which two volumes still touch: far above the rounding of bounds a few hundred units from
  // the origin (their corners are sums of a centre and an extent), far below anything a player sees.
  static constexpr float kContactSkin = 1e-3f;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- layers ----
  void SetLayerCollision(int a, int b, bool collide);
  bool GetLayerCollision(int a, int b) const { return _matrix.Collides(a, b); }
  // The bit of a named layer of the world, or 0 for an unknown name.
  uint32_t LayerMask(std::string_view layerName) const;
  // Re-reads the collision table from a layers.json file (see LayerCollisionMatrix for the format).
  bool LoadLayerCollisions(const std::string& path);

  // ---- queries (they see every transform as it is now; trigger volumes included) ----
  // Sweeps an unrotated box from `center` along `direction` over `maxDistance` and reports the nearest
  // collider on a layer of `layerMask`. Boxes may be flat (a zero half extent). A collider the box
  // already overlaps at the start is hit at distance 0; a zero direction or distance tests that overlap
  // only. Non-finite input or a negative distance hits nothing.
  bool BoxCast(Vec3 center, Vec3 halfExtents, Vec3 direction, float maxDistance, uint32_t layerMask, BoxHit& hit);
  // Appends every collider on a layer of `layerMask` whose bounds intersect the box; returns how many.
  size_t OverlapBox(Vec3 center, Vec3 halfExtents, uint32_t layerMask, std::vector<Collider*>& results);

  // ---- frame ----
  // The contact update of frame stage 2 (the stage callback calls it; tests and benchmarks may too).
  void Step();
  // Brings the bounds of moved colliders on the masked layers up to date without updating contacts.
  void SyncTransforms(uint32_t layerMask = ~0u);

  // ---- inspection ----
  size_t ColliderCount() const { return _colliderCount; }
  size_t ContactCount() const { return _contactCount; }
  bool AreTouching(const Collider& a, const Collider& b) const;
  // Appends every current contact.
  void GetContacts(std::vector<std::pair<Collider*, Collider*>>& out) const;
  // Room for this many colliders and contacts, so that growing up to them does not allocate.
  void Reserve(size_t colliders, size_t contacts);

  // Used by Collider (OnEnable / OnDisable, shape and trigger setters).
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Changed(Collider& collider);

 private:
  static constexpr uint32_t kNone = 0xffffffffu;
  // What the per-frame poll reads, packed apart from the rest so that unmoved colliders cost little.
  struct Watch {
    const GameObject* object = nullptr;  // null: free slot
    uint32_t version = 0;                // transform world version the bounds were computed at
    int layer = 0;                       // the object's layer as last seen
  };
  struct Proxy {
    Collider* collider = nullptr;  // null: free slot
    GameObject* object = nullptr;
    ObjectId colliderId{};
    int layer = 0;  // checked layer used for filtering
    bool trigger = false;
    bool fresh = true;           // bounds must be computed
    bool inBroadphase = false;   // false while its bounds are not finite
    bool queued = false;         // in _moved
    bool reportedLayer = false;  // a bad-data line was written for it
    bool reportedBounds = false;
    uint32_t nextOnObject = kNone;  // the next collider of the same object (a chain from its watch tag)
    uint32_t markKnown = 0;  // stamps of the contact update in progress
    uint32_t markSeen = 0;
    std::vector<uint32_t> contacts;  // contact slots
  };
  struct Contact {
    uint32_t a = kNone, b = kNone;  // proxies; a == kNone: free slot
    uint32_t ia = 0, ib = 0;        // index in a's and b's contact lists
  };
  struct Event {
    Collider* a;
    Collider* b;
    ObjectId aId, bId;
    bool enter;
  };

  void Sync(uint32_t index, uint32_t version, int layer);
  void Queue(uint32_t index);
  void UpdateContacts(uint32_t index);
  bool Pairs(const Proxy& p, const Proxy& q) const;
  uint32_t AddContact(uint32_t a, uint32_t b);
  void RemoveContact(uint32_t contact);
  void RemoveFromList(uint32_t proxy, uint32_t listIndex);
  int CheckedLayer(Proxy& p, int layer);
  void Deliver(const Event& e);
  void DeliverTo(Collider* self, ObjectId selfId, Collider* other, ObjectId otherId, bool enter);
  bool TakesPart(Collider* c, ObjectId id) const;
  bool ValidQuery(Vec3 center, Vec3 halfExtents);

  World& _world;
  int _stageCallback = 0;
  LayerCollisionMatrix _matrix;
  Broadphase _broadphase;
  std::vector<Proxy> _proxies;
  std::vector<Watch> _watch;     // by proxy
  std::vector<uint32_t> _dirty;  // proxies changed through setters since the last sync
  std::vector<uint32_t> _freeProxies;
  std::vector<uint32_t> _moved;
  std::vector<ObjectId> _movedObjects;  // moved watched objects taken from the world, not yet synced
  std::vector<Contact> _contacts;
  std::vector<uint32_t> _freeContacts;
  std::vector<Event> _events;
  size_t _colliderCount = 0;
  size_t _contactCount = 0;
  uint32_t _stamp = 0;
  bool _stepping = false;
  bool _reportedBadQuery = false;
};

}  // namespace mb
