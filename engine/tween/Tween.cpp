// Handle operations: each resolves its slot first, so a stale handle does nothing.
#include "engine/tween/Tween.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace mb {

// Lets callers configure and end tweens by writing to pooled nodes or by handing the work to the
// manager. A plain running float tween may sit in the manager's lane, which works from its own
// copies of clock, ease, flags and link, so setters that change what the lane relies on call
// LeaveLane and the general pass takes the tween over. Steps of a sequence refuse new delays and
// loops and cannot be completed alone, since the sequence drives them.
template <class Self>
detail::TweenNode* TweenHandle<Self>::Node() const {
  return _manager ? _manager->Resolve(_index, _generation) : nullptr;
}

template <class Self>
Self& TweenHandle<Self>::SetId(int id) {
  if (detail::TweenNode* n = Node()) n->id = id;
  return This();
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
  detail::TweenNode* n = Node();
  if (!n) return This();
  if (n->parent != detail::kNoNode) {
    Log::Warning("[Tween] a tween inside a sequence keeps the delay it had when placed");
    return This();
  }
  if (!std::isfinite(seconds) || seconds < 0) {
    Log::Error("[Tween] invalid delay " + std::to_string(seconds) + ", using 0");
    seconds = 0;
  }
  // Position is clock minus delay: a clock of 0.3 with a new delay of 0.5 gives -0.2, so the tween
  // waits until its clock reaches 0.5.
  n->delay = seconds;
  // A started tween whose delay moves may find its clock before the start again.
  n->fast = false;
  if (n->lane != detail::kNoNode) _manager->LeaveLane(_index);
  return This();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int count, LoopType type) {
  detail::TweenNode* n = Node();
  if (!n) return This();
  if (n->parent != detail::kNoNode) {
    Log::Warning("[Tween] a tween inside a sequence keeps the loops it had when placed");
    return This();
  }
  // -3 becomes -1 (endless), 0 becomes 1 and 5 stays 5.
  n->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
  // Can be cleared here but not set: a started tween may have lost it to a delay or an update
  // callback, and a single loop does not undo that.
  n->fast = n->fast && n->loops == 1;
  n->loopType = type;
  if (n->lane != detail::kNoNode) _manager->LeaveLane(_index);
  return This();
}

template <class Self>
Self& TweenHandle<Self>::SetUnscaled(bool unscaled) {
  if (detail::TweenNode* n = Node()) {
    if (unscaled) {
      n->flags |= detail::kUnscaled;
    } else {
      n->flags &= static_cast<uint8_t>(~detail::kUnscaled);
    }
    if (n->lane != detail::kNoNode) _manager->LeaveLane(_index);
  }
  return This();
}

template <class Self>
Self& TweenHandle<Self>::SetLink(const Object& object) {
  detail::TweenNode* n = Node();
  if (!n) return This();
  if (!_manager->GetWorld().Objects().IsAlive(object.Id())) {
    Log::Warning("[Tween] link to an object that is not alive in this world ignored");
    return This();
  }
  n->link = object.Id();
  n->flags |= detail::kLinked;
  if (n->lane != detail::kNoNode) _manager->LeaveLane(_index);
  return This();
}

template <class Self>
Self& TweenHandle<Self>::OnUpdate(TweenCallback fn) {
  if (detail::TweenNode* n = Node()) {
    // Tested before the move below, which would leave fn empty.
    if (fn) {
      n->flags |= detail::kHasUpdate;
      n->fast = false;
    } else {
      n->flags &= static_cast<uint8_t>(~detail::kHasUpdate);
    }
    if (n->lane != detail::kNoNode) _manager->LeaveLane(_index);
    _manager->ColdAt(_index).onUpdate = std::move(fn);
  }
  return This();
}

template <class Self>
Self& TweenHandle<Self>::OnComplete(TweenCallback fn) {
  // No LeaveLane here: a tween that ends in the lane is finished through PlayToClock, which reads
  // this flag from the node.
  if (detail::TweenNode* n = Node()) {
    if (fn) {
      n->flags |= detail::kHasComplete;
    } else {
      n->flags &= static_cast<uint8_t>(~detail::kHasComplete);
    }
    _manager->ColdAt(_index).onComplete = std::move(fn);
  }
  return This();
}

template <class Self>
void TweenHandle<Self>::Kill() {
  // The handle goes stale at once; during a pass, a root's storage is freed only when the pass
  // ends.
  if (Node()) _manager->KillNode(_index);
}

template <class Self>
void TweenHandle<Self>::Complete() {
  detail::TweenNode* n = Node();
  if (!n) return;
  if (n->parent != detail::kNoNode) {
    Log::Warning("[Tween] a tween inside a sequence completes with its sequence");
    return;
  }
  _manager->CompleteNode(_index);
}

template <class Self>
bool TweenHandle<Self>::IsActive() const {
  return Node() != nullptr;
}

template <class Self>
float TweenHandle<Self>::Duration() const {
  const detail::TweenNode* n = Node();
  return n ? n->duration : 0;
}

template <class Self>
int TweenHandle<Self>::Id() const {
  const detail::TweenNode* n = Node();
  return n ? n->id : 0;
}

Tween& Tween::SetEase(Ease ease) {
  detail::TweenNode* n = Node();
  if (!n || n->kind != detail::NodeKind::Value) return *this;
  if (static_cast<uint8_t>(ease) >= static_cast<uint8_t>(Ease::Count)) {
    Log::Error("[Tween] unknown ease " + std::to_string(static_cast<int>(ease)) + ", using the default");
    ease = kDefaultEase;
  }
  // A running value may jump at its next step: at half time OutQuad gives 0.5 * 1.5 = 0.75, Linear
  // 0.5.
  n->ease = ease;
  if (n->lane != detail::kNoNode) _manager->LeaveLane(_index);
  return *this;
}

// The member bodies live in this source, so a handle type needs its instantiation here to match
// the header's extern declaration.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

}  // namespace mb
