// Sequence building: every call places one step on the timeline of the sequence's slot.
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace mb {

namespace {
// Slot indices and generations mean something only inside the manager that issued them; in another
// manager the same pair could name an unrelated tween.
template <class Step>
bool SameManager(const TweenManager* manager, const Step& step) {
  if (step.Manager() == manager || !step.Manager()) return true;
  Log::Error("[Tween] a step from another world's tween manager cannot be placed in this sequence");
  return false;
}
}  // namespace

Sequence& Sequence::Append(const Tween& step) {
  // The trailing 0 is a placeholder: for Append, Place takes the sequence's current length as the
  // position.
  if (_manager && SameManager(_manager, step))
    _manager->Place(_index, _generation, step.Index(), step.Generation(), TweenManager::Placement::Append, 0);
  return *this;
}
Sequence& Sequence::Append(const Sequence& step) {
  if (_manager && SameManager(_manager, step))
    _manager->Place(_index, _generation, step.Index(), step.Generation(), TweenManager::Placement::Append, 0);
  return *this;
}
Sequence& Sequence::Join(const Tween& step) {
  // Join also ignores the 0. After Append(a) of 0.3 s and Append(b), a joined step starts at 0.3
  // together with b.
  if (_manager && SameManager(_manager, step))
    _manager->Place(_index, _generation, step.Index(), step.Generation(), TweenManager::Placement::Join, 0);
  return *this;
}
Sequence& Sequence::Join(const Sequence& step) {
  if (_manager && SameManager(_manager, step))
    _manager->Place(_index, _generation, step.Index(), step.Generation(), TweenManager::Placement::Join, 0);
  return *this;
}
Sequence& Sequence::Insert(float seconds, const Tween& step) {
  // Inserting shifts no other step, and the sequence grows only if the new step ends beyond its
  // current length. A following Join lines up with this step.
  if (_manager && SameManager(_manager, step))
    _manager->Place(_index, _generation, step.Index(), step.Generation(), TweenManager::Placement::Insert, seconds);
  return *this;
}
Sequence& Sequence::Insert(float seconds, const Sequence& step) {
  if (_manager && SameManager(_manager, step))
    _manager->Place(_index, _generation, step.Index(), step.Generation(), TweenManager::Placement::Insert, seconds);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // No slot is taken for an interval; the sequence's length just grows, which moves the place of
  // the next Append.
  if (_manager) _manager->AppendInterval(_index, _generation, seconds);
  return *this;
}
Sequence& Sequence::AppendCallback(TweenCallback fn) {
  // With true the position argument is unused and the callback lands at the current length. The
  // join point stays, so a later Join still pairs with the last placed tween or sequence.
  if (_manager) _manager->PlaceCallback(_index, _generation, std::move(fn), true, 0);
  return *this;
}
Sequence& Sequence::InsertCallback(float seconds, TweenCallback fn) {
  if (_manager) _manager->PlaceCallback(_index, _generation, std::move(fn), false, seconds);
  return *this;
}

}  // namespace mb
