// Handles to tweens: small values (manager, slot index, slot generation) that stay harmless once their
// tween has finished or been killed, because the slot's generation moves on; every call on a stale
// handle does nothing and IsActive() reads false.
//
// Setters are fluent and may be chained in any order before the tween first updates, e.g.
//   tw.LocalScale(t, {0.8f, 1.25f, 0.8f}, 0.133f).SetEase(mb::Ease::OutQuad).SetId(100);
// The timing of a tween (delay, loops) is fixed when it is placed in a sequence.
#pragma once

#include <cstdint>

#include "engine/tween/Ease.h"
#include "engine/tween/InlineFunction.h"

namespace mb {

class Object;
class TweenManager;
class Sequence;

enum class LoopType : uint8_t {
  Restart,  // every loop starts again from the start value
  Yoyo,     // every second loop plays backwards; an even loop count ends where it started
};

using TweenCallback = InlineFunction<void()>;

namespace detail {
struct TweenNode;
enum class ValueKind : uint8_t { Float, Vec2, Vec3, Vec4, Alpha };
// Type-erased accessors: values travel as up to four floats (the setter's in registers: it runs
// every frame).
using ValueGetter = InlineFunction<void(float*)>;
using ValueSetter = InlineFunction<void(float, float, float, float)>;
}  // namespace detail

template <class Self>
class TweenHandle {
 public:
  // Kill(id) and Complete(id) act on every live tween and sequence carrying the id. Ids need not be unique.
  Self& SetId(int id);
  // Seconds before the tween starts; start values are captured when it ends.
  Self& SetDelay(float seconds);
  // `count` plays in all (0 and 1 both mean once); -1 plays without end.
  Self& SetLoops(int count, LoopType type = LoopType::Restart);
  // Advance with the world's unscaled delta time (ignoring the time scale). Roots only.
  Self& SetUnscaled(bool unscaled = true);
  // The tween dies, without completing, as soon as `object` (a GameObject or a Component) is destroyed.
  Self& SetLink(const Object& object);
  // After every change of value (a sequence: after every advance of its timeline).
  Self& OnUpdate(TweenCallback fn);
  // Once, after the last value is applied. Never runs for a killed tween.
  Self& OnComplete(TweenCallback fn);

  // Stops at once; completion callbacks do not run.
  void Kill();
  // Jumps to the end (of the current loop when endless), runs OnComplete, then ends. Roots only.
  void Complete();
  bool IsActive() const;
  // Seconds of one loop (a sequence: its length).
  float Duration() const;
  int Id() const;

  TweenManager* Manager() const { return _manager; }
  uint32_t Index() const { return _index; }
  uint32_t Generation() const { return _generation; }

 protected:
  TweenHandle() = default;
  TweenHandle(TweenManager* manager, uint32_t index, uint32_t generation)
      : _manager(manager), _index(index), _generation(generation) {}
  Self& This() { return static_cast<Self&>(*this); }
  // The live node, or null for a stale or empty handle.
  detail::TweenNode* Node() const;

  TweenManager* _manager = nullptr;
  uint32_t _index = 0;
  uint32_t _generation = 0;
};

// A tween of one value from its start (captured when the tween starts) to a target.
class Tween : public TweenHandle<Tween> {
 public:
  Tween() = default;
  Tween(TweenManager* manager, uint32_t index, uint32_t generation) : TweenHandle(manager, index, generation) {}
  // Default: OutQuad.
  Tween& SetEase(Ease ease);
};

extern template class TweenHandle<Tween>;
extern template class TweenHandle<Sequence>;

}  // namespace mb
