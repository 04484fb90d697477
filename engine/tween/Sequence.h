// A timeline of tweens, intervals and callbacks, driven as one tween. A tween placed in a sequence
// no longer runs on its own; the sequence drives it, and it dies with the sequence. A sequence's
// length is the end of its last step. Steps are placed before the sequence first updates.
//
//   auto seq = tw.Sequence();
//   seq.Append(a).Join(b).AppendInterval(0.1f).AppendCallback(fn).SetLoops(2);
//
// A sequence without its own link takes the link of the first linked step placed in it, so a
// sequence of transform tweens dies with the animated object and its callbacks never outlive it.
#pragma once

#include "engine/tween/Tween.h"

namespace mb {

class Sequence : public TweenHandle<Sequence> {
 public:
  Sequence() = default;
  Sequence(TweenManager* manager, uint32_t index, uint32_t generation)
      : TweenHandle(manager, index, generation) {}

  // At the current end of the timeline.
  Sequence& Append(const Tween& step);
  Sequence& Append(const Sequence& step);
  // At the start of the step placed last (by Append, Join or Insert).
  Sequence& Join(const Tween& step);
  Sequence& Join(const Sequence& step);
  // At `seconds` from the start of the timeline.
  Sequence& Insert(float seconds, const Tween& step);
  Sequence& Insert(float seconds, const Sequence& step);
  // Extends the timeline by `seconds` of nothing.
  Sequence& AppendInterval(float seconds);
  // Calls `fn` when the timeline reaches its current end / `seconds` (on every loop).
  Sequence& AppendCallback(TweenCallback fn);
  Sequence& InsertCallback(float seconds, TweenCallback fn);
};

}  // namespace mb
