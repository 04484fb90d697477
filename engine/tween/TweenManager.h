// The tween engine of one World. It advances every tween and sequence once per frame at
// FrameStage::Tweens, by the frame's scaled delta time (or unscaled, per tween), and is reached
// through world.Get<mb::TweenManager>(). Destroy it before its world.
//
// Timing contract: a tween created during a frame (in an update, a routine, a callback of another
// tween) first advances in the next frame, so a tween made at world time T reaches its end in the
// first frame whose time is at least T + delay + duration, as a routine waiting that long would.
// Start values are captured at the tween's first update after its delay. A zero duration completes
// at the first update with the end value.
//
// Callbacks (OnUpdate, OnComplete, sequence callbacks) may create, kill and complete tweens, including
// the one whose callback is running: storage is released only after the frame's pass.
//
// Tweens linked to an object that sleeps outside the world's activity region
// (World::SetActivityRegion) do not advance; when it wakes they advance by the time they missed in
// one step, so a looping spin keeps its phase (callbacks due meanwhile run then, once).
//
// Storage is pooled: once SetCapacity has reserved room, creating tweens and running frames allocate
// nothing. Going past the reservation grows the pool in blocks.
//
// Running float tweens without loops or per-update callbacks (most of a frame's tweens) advance in a
// lane of their own: a packed array stepped before the other tweens, in the order they started, which
// writes each value through its setter and leaves ends, links to sleeping objects and option changes
// to the general pass. The ends it meets in a frame (with their completion callbacks) play once the
// whole lane has moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace mb {

class Transform;
class World;

// An axis of a transform's position or scale, for the one-axis shortcuts.
enum class Axis : uint8_t { X, Y, Z };

namespace detail {
struct TweenNode;
struct TweenCold;
struct TweenChunk;
struct LaneTween;
}  // namespace detail

class TweenManager {
 public:
  explicit TweenManager(World& world);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Reserves room for this many tweens and sequences (sequence callbacks count as tweens).
  void SetCapacity(size_t tweens, size_t sequences);

  // ---- values through a getter and a setter ----
  // The getter is read once, when the tween starts; the setter runs at every change. Captures must
  // fit InlineFunction's 48 bytes.
  template <class Get, class Set>
  Tween Float(Get&& getter, Set&& setter, float end, float duration) {
    const float to[4] = {end, 0, 0, 0};
    return MakeValue(detail::ValueKind::Float,
                     detail::ValueGetter([g = std::forward<Get>(getter)](float* out) mutable {
                       out[0] = static_cast<float>(g());
                     }),
                     detail::ValueSetter([s = std::forward<Set>(setter)](float x, float, float, float) mutable { s(x); }), to,
                     duration);
  }
  template <class Get, class Set>
  Tween Vector2(Get&& getter, Set&& setter, Vec2 end, float duration) {
    const float to[4] = {end.x, end.y, 0, 0};
    return MakeValue(detail::ValueKind::Vec2,
                     detail::ValueGetter([g = std::forward<Get>(getter)](float* out) mutable {
                       const Vec2 v = g();
                       out[0] = v.x;
                       out[1] = v.y;
                     }),
                     detail::ValueSetter(
                         [s = std::forward<Set>(setter)](float x, float y, float, float) mutable { s(Vec2{x, y}); }),
                     to, duration);
  }
  template <class Get, class Set>
  Tween Vector3(Get&& getter, Set&& setter, Vec3 end, float duration) {
    const float to[4] = {end.x, end.y, end.z, 0};
    return MakeValue(detail::ValueKind::Vec3,
                     detail::ValueGetter([g = std::forward<Get>(getter)](float* out) mutable {
                       const Vec3 v = g();
                       out[0] = v.x;
                       out[1] = v.y;
                       out[2] = v.z;
                     }),
                     detail::ValueSetter([s = std::forward<Set>(setter)](float x, float y, float z, float) mutable {
                       s(Vec3{x, y, z});
                     }),
                     to, duration);
  }
  // All four channels.
  template <class Get, class Set>
  Tween Color(Get&& getter, Set&& setter, mb::Color end, float duration) {
    const float to[4] = {end.r, end.g, end.b, end.a};
    return MakeValue(detail::ValueKind::Vec4, ColorGetter(std::forward<Get>(getter)),
                     ColorSetter(std::forward<Set>(setter)), to, duration);
  }
  // Alpha alone: each step reads the current colour and changes only its alpha, so the colour
  // channels stay free for others.
  template <class Get, class Set>
  Tween Alpha(Get&& getter, Set&& setter, float endAlpha, float duration) {
    const float to[4] = {0, 0, 0, endAlpha};
    return MakeValue(detail::ValueKind::Alpha, ColorGetter(std::forward<Get>(getter)),
                     ColorSetter(std::forward<Set>(setter)), to, duration);
  }

  // An empty sequence; place its steps before the next frame.
  mb::Sequence Sequence();

  // ---- transform shortcuts: linked to the transform's object ----
  // The one-axis forms drive that axis alone: the other two stay free for others (the player walks on
  // while it rises).
  Tween Move(Transform& transform, Vec3 worldPosition, float duration);
  Tween Move(Transform& transform, Axis axis, float worldValue, float duration);
  Tween LocalMove(Transform& transform, Vec3 localPosition, float duration);
  Tween LocalMove(Transform& transform, Axis axis, float localValue, float duration);
  Tween LocalScale(Transform& transform, Vec3 scale, float duration);
  Tween LocalScale(Transform& transform, float uniformScale, float duration);
  Tween LocalScale(Transform& transform, Axis axis, float value, float duration);
  // Interpolates euler angles (degrees) from the start's to `euler` and sets the rotation at every
  // step, so the whole angle is turned: 720 on y makes two full turns.
  Tween LocalRotate(Transform& transform, Vec3 euler, float duration);

  // ---- groups ----
  // Kills every live tween and sequence with this id; returns how many.
  int Kill(int id);
  // Completes every live root tween and sequence with this id (see Tween::Complete); returns how many.
  int Complete(int id);
  bool IsTweening(int id) const;
  void KillAll();

  // Live root tweens and sequences (steps inside sequences are not counted).
  size_t ActiveCount() const;
  // Slots reserved in the pool.
  size_t Capacity() const;
  World& GetWorld() const { return _world; }

  // One frame; the world calls this at FrameStage::Tweens.
  void Update();

 private:
  template <class>
  friend class TweenHandle;
  friend class Tween;
  friend class mb::Sequence;

  struct ActiveEntry {
    uint32_t index;
    uint32_t generation;
  };
  // A root whose linked object sleeps, with the world time it had covered when it stopped.
  struct Parked {
    ActiveEntry entry;
    double coveredScaled;
    double coveredUnscaled;
  };
  void Unpark(double coveredScaled, double coveredUnscaled);
  // The lane of running float tweens (see the top of this file).
  void StepLane(uint32_t frame, double scaledDelta, double unscaledDelta, double coveredScaled,
                double coveredUnscaled);
  void EnterLane(uint32_t index);
  // Takes a tween out of the lane, its clock back on its node.
  void DropFromLane(uint32_t index);
  // A handle changed an option of a running tween: the general pass takes it over (the lane reads
  // copies of the options).
  void LeaveLane(uint32_t index);
  void CloseLaneHoles();
  enum class Placement : uint8_t { Append, Join, Insert };
  // What a one-axis shortcut drives (a transform's scale is only ever set locally).
  enum class AxisTarget : uint8_t { WorldPosition, LocalPosition, LocalScale };

  template <class Get>
  static detail::ValueGetter ColorGetter(Get&& getter) {
    return detail::ValueGetter([g = std::forward<Get>(getter)](float* out) mutable {
      const mb::Color c = g();
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      out[3] = c.a;
    });
  }
  template <class Set>
  static detail::ValueSetter ColorSetter(Set&& setter) {
    return detail::ValueSetter(
        [s = std::forward<Set>(setter)](float r, float g, float b, float a) mutable { s(mb::Color{r, g, b, a}); });
  }

  Tween MakeValue(detail::ValueKind kind, detail::ValueGetter getter, detail::ValueSetter setter, const float* to,
                  float duration);
  Tween AxisTween(Transform& transform, AxisTarget target, Axis axis, float value, float duration);

  detail::TweenNode& NodeAt(uint32_t index) const;
  detail::TweenCold& ColdAt(uint32_t index) const;
  detail::ValueSetter& SetterAt(uint32_t index) const;
  // The live node behind a handle, or null.
  detail::TweenNode* Resolve(uint32_t index, uint32_t generation) const;
  uint32_t Allocate(uint8_t kind, bool root);
  void AddChunk();
  void KillNode(uint32_t index);
  void MarkDead(uint32_t index);
  void FreeTree(uint32_t index);
  void EndBusy();
  void CompleteNode(uint32_t index);
  bool LinkAlive(const detail::TweenNode& node) const;

  void GotoNode(uint32_t index, double pos);
  // Plays root `e` to its clock less its delay (nothing while the delay runs) and kills it when it
  // has run its whole length; false when it is gone, killed here or by its own callbacks.
  bool PlayToClock(ActiveEntry e);
  void GotoValue(uint32_t index, double pos);
  void GotoSequence(uint32_t index, double pos);
  void GotoCallback(uint32_t index, double pos);
  void DriveChildren(uint32_t index, double tau);
  void RewindChildren(uint32_t index);
  void Apply(uint32_t index, float progress);
  void Capture(uint32_t index);

  void Place(uint32_t seqIndex, uint32_t seqGeneration, uint32_t stepIndex, uint32_t stepGeneration,
             Placement placement, float seconds);
  void Attach(uint32_t seqIndex, uint32_t stepIndex, float at, bool movesJoin);
  void AppendInterval(uint32_t seqIndex, uint32_t seqGeneration, float seconds);
  void PlaceCallback(uint32_t seqIndex, uint32_t seqGeneration, TweenCallback fn, bool atEnd, float seconds);

  World& _world;
  int _stageCallback = 0;
  std::vector<std::unique_ptr<detail::TweenChunk>> _chunks;
  uint32_t _used = 0;                 // slots handed out at least once
  std::vector<uint32_t> _free;        // released slots, reused last-in first-out
  std::vector<ActiveEntry> _active;   // roots in creation order; stale entries drop out each frame
  std::vector<uint32_t> _pendingFree; // roots killed while callbacks were running
  std::vector<Parked> _parked;        // roots of sleeping objects
  // Running float roots in the order they came, with holes where tweens left (closed after the pass).
  std::vector<detail::LaneTween> _lane;
  size_t _laneHoles = 0;
  size_t _laneStepped = 0;            // lane positions below this have moved in the running pass
  std::vector<ActiveEntry> _laneDone; // lane tweens whose step reached their end, to finish
  uint64_t _wakeSerial = 0;           // the world's wake serial when parked roots were last looked at
  int _busy = 0;                      // depth of passes and completions in progress
};

}  // namespace mb
