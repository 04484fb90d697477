// The pooled tween engine: slot storage, the per-frame pass over root tweens, and the timeline logic
// that values, sequences and sequence callbacks share (GotoNode: "show the state at position p").
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenNode.h"

namespace mb {

using detail::kChunkMask;
using detail::kChunkShift;
using detail::kChunkSize;
using detail::kNoNode;
using detail::LaneTween;
using detail::NodeKind;
using detail::TweenCold;
using detail::TweenNode;
using detail::ValueKind;

namespace {

// A position this close to the end counts as the end, so that float frame steps summing to a
// duration (24 x 1/60 = 0.4) finish in that frame rather than the next.
constexpr double kEndSnap = 1e-5;
// A frame that spans more loops than this of a very short sequence plays only the last ones.
constexpr int64_t kMaxLoopsPerStep = 64;
// Full length of an endless timeline. Comparisons with it work unaided: no position is clamped to
// it and none reaches it.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Length of all loops without the delay: 0.5 s played 3 times gives 1.5. A zero duration gives 0
// even when endless, so such a tween ends at once and nothing divides by its length.
double FullDuration(const TweenNode& n) {
  if (n.duration <= 0) return 0;
  return n.loops < 0 ? kInfinity : static_cast<double>(n.duration) * n.loops;
}

// The loop that position p > 0 falls in: loop k covers (k * len, (k + 1) * len].
int64_t LoopOf(const TweenNode& n, double p) {
  const double len = n.duration;
  if (p <= 0 || len <= 0) return 0;
  // With len 0.5, p = 0.5 gives ceil(1) - 1 = 0, still the first loop, and p = 0.6 gives ceil(1.2)
  // - 1 = 1.
  auto k = static_cast<int64_t>(std::ceil(p / len)) - 1;
  if (k < 0) k = 0;
  // Keeps rounding in the division from naming a loop past the last one at the very end.
  if (n.loops > 0 && k > n.loops - 1) k = n.loops - 1;
  return k;
}

// Eased progress of a value node at position p (0 <= p <= full duration).
float Progress(const TweenNode& n, double p) {
  double frac = 1;
  // The starting values serve a zero duration, which shows the end of its last loop: two yoyo
  // loops give loop 1, whose flipped fraction is 0, the start value.
  int64_t loop = n.loops > 0 ? n.loops - 1 : 0;
  if (n.loops == 1) {
    frac = p < n.duration ? p * n.invDuration : 1;  // the end exactly, whatever 1 / duration rounds to
  } else if (n.duration > 0) {
    // A loop boundary shows the end of the loop before it, as LoopOf counts.
    loop = LoopOf(n, p);
    // Duration 0.5 with 3 loops at p = 1.2: loop 2 began at 1.0, so the fraction is 0.2 / 0.5 =
    // 0.4.
    frac = (p - static_cast<double>(loop) * n.duration) / n.duration;
  }
  // The flip comes before the easing, so the return leg retraces the same curve backwards.
  if (n.loopType == LoopType::Yoyo && (loop & 1)) frac = 1 - frac;
  return EaseValue(n.ease, static_cast<float>(frac));
}

bool Finite(float v) { return std::isfinite(v); }

// Interpolates as start + (end - start) * progress, with each component's pair stored in range[i].
// Float leaves early to skip the three unused components.
inline void ApplyValue(const TweenNode& n, const detail::ValueSetter& setter, const TweenCold& cold, float progress) {
  const auto& range = n.data.value.range;
  if (n.valueKind == ValueKind::Float) {
    setter(range[0][0] + (range[0][1] - range[0][0]) * progress, 0, 0, 0);
    return;
  }
  float v[4];
  if (n.valueKind == ValueKind::Alpha) {
    // The first three components are read afresh each time, so changes made to them elsewhere
    // during the tween survive; only the fourth is interpolated.
    cold.getter(v);
    v[3] = range[3][0] + (range[3][1] - range[3][0]) * progress;
  } else {
    for (int i = 0; i < 4; ++i) v[i] = range[i][0] + (range[i][1] - range[i][0]) * progress;
  }
  setter(v[0], v[1], v[2], v[3]);
}

}  // namespace

// ------------------------------------------------------------------ life of the manager

TweenManager::TweenManager(World& world) : _world(world) {
  // The callback holds this and the world holds a pointer to the manager, so the object must stay
  // at its address until the destructor withdraws both.
  _stageCallback = world.AddStageCallback(FrameStage::Tweens, [this] { Update(); });
  world.Provide<TweenManager>(this);
}

TweenManager::~TweenManager() {
  _world.RemoveStageCallback(_stageCallback);
  // Another manager may have been provided in the meantime; its registration must not be cleared.
  if (_world.Get<TweenManager>() == this) _world.Provide<TweenManager>(nullptr);
}

void TweenManager::SetCapacity(size_t tweens, size_t sequences) {
  // Tweens and sequences draw on one pool, so the two numbers are simply added. Capacity rounds up
  // to whole chunks and does not shrink.
  const size_t total = tweens + sequences;
  while (_chunks.size() * kChunkSize < total) AddChunk();
}

void TweenManager::AddChunk() {
  _chunks.push_back(std::make_unique<detail::TweenChunk>());
  const size_t slots = _chunks.size() * kChunkSize;
  _free.reserve(slots);
  _pendingFree.reserve(slots);
  // Stale entries of roots killed between frames stay until the next pass.
  _active.reserve(slots * 2);
  _parked.reserve(slots);
  // The lane holds live roots and its holes close after every pass, so it never needs more.
  _lane.reserve(slots);
  _laneDone.reserve(slots);
}

size_t TweenManager::Capacity() const { return _chunks.size() * kChunkSize; }

// The high bits of the index choose the chunk and the low bits the slot within it. There is no
// range check; Resolve makes one for indices that come from handles.
TweenNode& TweenManager::NodeAt(uint32_t index) const {
  return _chunks[index >> kChunkShift]->nodes[index & kChunkMask];
}
TweenCold& TweenManager::ColdAt(uint32_t index) const { return _chunks[index >> kChunkShift]->cold[index & kChunkMask]; }
detail::ValueSetter& TweenManager::SetterAt(uint32_t index) const {
  return _chunks[index >> kChunkShift]->setters[index & kChunkMask];
}

// Turns a handle into a node. A killed tween fails here at once, even while its storage waits in
// _pendingFree, because MarkDead has already changed the generation.
TweenNode* TweenManager::Resolve(uint32_t index, uint32_t generation) const {
  if (index >= _used) return nullptr;
  TweenNode& n = NodeAt(index);
  if (n.generation != generation || (n.flags & detail::kDead) || n.kind == NodeKind::Free) return nullptr;
  return &n;
}

uint32_t TweenManager::Allocate(uint8_t kind, bool root) {
  uint32_t index;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    if (_used == _chunks.size() * kChunkSize) AddChunk();
    index = _used++;
  }
  TweenNode& n = NodeAt(index);
  const uint32_t generation = n.generation;
  n = TweenNode{};
  n.generation = generation;
  n.kind = static_cast<NodeKind>(kind);
  n.restFrame = static_cast<uint32_t>(_world.GetTime().frameCount);
  if (root) _active.push_back({index, generation});
  return index;
}

// ------------------------------------------------------------------ creation

Tween TweenManager::MakeValue(ValueKind kind, detail::ValueGetter getter, detail::ValueSetter setter, const float* to,
                              float duration) {
  if (!Finite(duration) || duration < 0) {
    Log::Error("[Tween] invalid duration " + std::to_string(duration) + ", using 0");
    duration = 0;
  }
  const uint32_t index = Allocate(static_cast<uint8_t>(NodeKind::Value), true);
  TweenNode& n = NodeAt(index);
  n.valueKind = kind;
  n.duration = duration;
  n.invDuration = duration > 0 ? 1 / duration : 0;
  // One bad component out of four is enough to hold the whole tween: Capture then replaces every
  // target with the start value, so the bad number never reaches the setter.
  bool usable = true;
  for (int i = 0; i < 4; ++i) {
    n.data.value.range[i][1] = to[i];
    usable = usable && Finite(to[i]);
  }
  if (!usable) {
    Log::Error("[Tween] target is not a finite number; the tween holds its start value");
    n.flags |= detail::kHoldStart;
  }
  // The getter is only stored here. Its first call is in Capture, when the delay is over.
  SetterAt(index) = std::move(setter);
  ColdAt(index).getter = std::move(getter);
  return Tween(this, index, n.generation);
}

mb::Sequence TweenManager::Sequence() {
  const uint32_t index = Allocate(static_cast<uint8_t>(NodeKind::Sequence), true);
  TweenNode& n = NodeAt(index);
  // The negative last timeline position makes the first drive count as forward, and the join point
  // 0 puts a Join without any earlier step at the start.
  n.data.seq = {-1.0, 0.0f, kNoNode};
  return mb::Sequence(this, index, n.generation);
}

// ------------------------------------------------------------------ killing and completing

void TweenManager::MarkDead(uint32_t index) {
  TweenNode& n = NodeAt(index);
  if (n.flags & detail::kDead) return;
  n.flags |= detail::kDead;
  ++n.generation;
  if (n.lane != kNoNode) {
    _lane[n.lane].index = kNoNode;
    n.lane = kNoNode;
    ++_laneHoles;
  }
  for (uint32_t c = n.firstChild; c != kNoNode; c = NodeAt(c).next) MarkDead(c);
}

// The common way out for a single node. Marking takes effect immediately; releasing the storage
// depends on whether the node is a step and whether a pass is running.
void TweenManager::KillNode(uint32_t index) {
  TweenNode& n = NodeAt(index);
  if (n.flags & detail::kDead) return;
  MarkDead(index);
  // A step stays in its sequence's list until the sequence itself is released.
  if (n.parent != kNoNode) return;
  // During a pass or a completion, the function being executed may belong to this very node.
  // Releasing it now would destroy it while it runs, so the index waits for EndBusy.
  if (_busy > 0) {
    _pendingFree.push_back(index);
  } else {
    FreeTree(index);
  }
}

// Releases the steps before the node itself. The next index is read first because releasing a step
// clears its links.
void TweenManager::FreeTree(uint32_t index) {
  TweenNode& n = NodeAt(index);
  for (uint32_t c = n.firstChild; c != kNoNode;) {
    const uint32_t next = NodeAt(c).next;
    FreeTree(c);
    c = next;
  }
  TweenCold& cold = ColdAt(index);
  // Allocate resets only the node, so these functions have to be emptied here, or the slot's next
  // tween would inherit them.
  cold.getter.Reset();
  cold.onUpdate.Reset();
  cold.onComplete.Reset();
  SetterAt(index).Reset();
  n.kind = NodeKind::Free;
  n.flags = detail::kDead;
  n.firstChild = n.next = n.prev = n.parent = kNoNode;
  _free.push_back(index);
}

void TweenManager::EndBusy() {
  // Passes and completions can nest, for example when a callback calls Complete. Only the
  // outermost one releases storage.
  if (--_busy > 0) return;
  for (size_t i = 0; i < _pendingFree.size(); ++i) FreeTree(_pendingFree[i]);
  _pendingFree.clear();
}

// Scans all slots handed out so far, steps included. A step that already died with its sequence
// earlier in the scan is skipped and not counted.
int TweenManager::Kill(int id) {
  int killed = 0;
  for (uint32_t i = 0; i < _used; ++i) {
    const TweenNode& n = NodeAt(i);
    if (n.id != id || n.kind == NodeKind::Free || (n.flags & detail::kDead)) continue;
    KillNode(i);
    ++killed;
  }
  return killed;
}

// Roots suffice, because MarkDead carries the kill down to their steps.
void TweenManager::KillAll() {
  for (uint32_t i = 0; i < _used; ++i) {
    const TweenNode& n = NodeAt(i);
    if (n.kind != NodeKind::Free && !(n.flags & detail::kDead) && n.parent == kNoNode) KillNode(i);
  }
}

int TweenManager::Complete(int id) {
  int completed = 0;
  for (uint32_t i = 0; i < _used; ++i) {
    const TweenNode& n = NodeAt(i);
    if (n.id != id || n.kind == NodeKind::Free || (n.flags & detail::kDead) || n.parent != kNoNode) continue;
    CompleteNode(i);
    ++completed;
  }
  return completed;
}

// Tweens still waiting out their delay and steps inside sequences count as well.
bool TweenManager::IsTweening(int id) const {
  for (uint32_t i = 0; i < _used; ++i) {
    const TweenNode& n = NodeAt(i);
    if (n.id == id && n.kind != NodeKind::Free && !(n.flags & detail::kDead)) return true;
  }
  return false;
}

size_t TweenManager::ActiveCount() const {
  size_t count = 0;
  for (const ActiveEntry& e : _active)
    if (Resolve(e.index, e.generation) && NodeAt(e.index).parent == kNoNode) ++count;
  for (const Parked& p : _parked)
    if (const TweenNode* n = Resolve(p.entry.index, p.entry.generation); n && LinkAlive(*n)) ++count;
  for (const LaneTween& t : _lane)
    if (t.index != kNoNode) ++count;
  return count;
}

bool TweenManager::LinkAlive(const TweenNode& node) const {
  return !(node.flags & detail::kLinked) || _world.Objects().IsAlive(node.link);
}

void TweenManager::CompleteNode(uint32_t index) {
  TweenNode& n = NodeAt(index);
  if (!LinkAlive(n)) {
    KillNode(index);
    return;
  }
  if (n.flags & detail::kCompleting) return;
  n.flags |= detail::kCompleting;
  if (n.lane != kNoNode) DropFromLane(index);
  const uint32_t generation = n.generation;
  ++_busy;
  const double full = FullDuration(n);
  const bool endless = full == kInfinity;
  // Endless: the end of the loop under way. A finite end calls back from GotoNode.
  const double target =
      endless ? static_cast<double>(LoopOf(n, std::max(n.lastPos, 0.0)) + 1) * n.duration : full;
  GotoNode(index, target);
  if (n.generation == generation) {
    const bool callBack = endless && (n.flags & detail::kHasComplete);
    // Killed first, so that the callback completing this tween again finds it gone; the storage
    // stays until EndBusy.
    KillNode(index);
    if (callBack) ColdAt(index).onComplete();
  }
  EndBusy();
}

// ------------------------------------------------------------------ the frame

void TweenManager::Unpark(double coveredScaled, double coveredUnscaled) {
  const ObjectTable& objects = _world.Objects();
  size_t kept = 0;
  for (size_t r = 0; r < _parked.size(); ++r) {
    const Parked p = _parked[r];
    TweenNode* n = Resolve(p.entry.index, p.entry.generation);
    if (!n) continue;
    const Object* link = objects.Get(n->link);
    if (!link) {
      KillNode(p.entry.index);
      continue;
    }
    if (link->IsAsleep()) {
      _parked[kept++] = p;
      continue;
    }
    // The frames it missed, all at once; this frame's step follows in the pass.
    n->elapsed += (n->flags & detail::kUnscaled) ? coveredUnscaled - p.coveredUnscaled : coveredScaled - p.coveredScaled;
    _active.push_back(p.entry);
  }
  _parked.resize(kept);
}

void TweenManager::Update() {
  const Time& time = _world.GetTime();
  const auto frame = static_cast<uint32_t>(time.frameCount);
  const double scaledDelta = time.deltaTime;
  const double unscaledDelta = time.unscaledDeltaTime;
  // World time before this frame: what a tween that ran every frame has covered so far.
  const double coveredScaled = time.time - scaledDelta;
  const double coveredUnscaled = time.unscaledTime - unscaledDelta;
  const ObjectTable& objects = _world.Objects();
  ++_busy;
  // Parked roots are looked at when objects woke, and now and then for those whose sleeper was
  // destroyed where it slept.
  if (!_parked.empty() && (_wakeSerial != _world.WakeSerial() || (frame & 63) == 0))
    Unpark(coveredScaled, coveredUnscaled);
  _wakeSerial = _world.WakeSerial();
  StepLane(frame, scaledDelta, unscaledDelta, coveredScaled, coveredUnscaled);
  const size_t count = _active.size();
  size_t kept = 0;
  for (size_t r = 0; r < count; ++r) {
    const ActiveEntry e = _active[r];
    detail::TweenChunk& chunk = *_chunks[e.index >> kChunkShift];
    const uint32_t slot = e.index & kChunkMask;
    TweenNode& n = chunk.nodes[slot];
    if (n.generation != e.generation) continue;
    // A fast node is a root that started in an earlier frame.
    if (!n.fast && n.parent != kNoNode) continue;
    if (n.restFrame == frame) {
      _active[kept++] = e;
      continue;
    }
    if (n.flags & detail::kLinked) {
      const Object* link = objects.Get(n.link);
      if (!link) {
        KillNode(e.index);
        continue;
      }
      // The object sleeps far from the activity region: the tween waits beside the pass and
      // catches up when it wakes.
      if (link->IsAsleep()) [[unlikely]] {
        _parked.push_back({e, coveredScaled, coveredUnscaled});
        continue;
      }
    }
    const double delta = (n.flags & detail::kUnscaled) ? unscaledDelta : scaledDelta;
    n.elapsed += delta;
    // The common case, free of calls but the setter's. A fast tween's delay is folded into its
    // clock (Capture), so its clock is its position, and 0 <= position < duration here.
    if (n.fast && n.elapsed < n.duration - kEndSnap) [[likely]] {
      if (delta != 0) {
        n.lastPos = n.elapsed;
        ApplyValue(n, chunk.setters[slot], chunk.cold[slot],
                   EaseInside(n.ease, static_cast<float>(n.elapsed) * n.invDuration));
      }
    } else if (!PlayToClock(e)) {
      continue;
    }
    // A float tween that runs on plainly from now on goes to the lane (the setter may have killed it).
    if (n.fast && n.valueKind == ValueKind::Float && n.generation == e.generation) {
      EnterLane(e.index);
      continue;
    }
    _active[kept++] = e;
  }
  // Roots created by callbacks during the pass.
  for (size_t r = count; r < _active.size(); ++r) _active[kept++] = _active[r];
  _active.resize(kept);
  _laneStepped = 0;
  EndBusy();
}

bool TweenManager::PlayToClock(ActiveEntry e) {
  TweenNode& n = NodeAt(e.index);
  const double pos = n.elapsed - n.delay;
  if (pos < 0) return true;
  GotoNode(e.index, pos);
  if (n.generation != e.generation) return false;
  if (n.lastPos >= FullDuration(n)) {
    KillNode(e.index);
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ the lane

void TweenManager::StepLane(uint32_t frame, double scaledDelta, double unscaledDelta, double coveredScaled,
                            double coveredUnscaled) {
  const ObjectTable& objects = _world.Objects();
  const double deltas[2] = {scaledDelta, unscaledDelta};
  // Tweens enter the lane from the general pass only, so nothing joins it during this loop; a record
  // is not touched after its setter ran (a setter that makes tweens may grow the pool, and the lane).
  const size_t count = _lane.size();
  for (size_t r = 0; r < count; ++r) {
    LaneTween& t = _lane[r];
    if (t.index == kNoNode) continue;
    if (t.flags & detail::kLinked) {
      const Object* link = objects.Get(t.link);
      if (!link) {
        KillNode(t.index);
        continue;
      }
      if (link->IsAsleep()) [[unlikely]] {
        _parked.push_back({{t.index, t.generation}, coveredScaled, coveredUnscaled});
        DropFromLane(t.index);
        continue;
      }
    }
    const double delta = deltas[(t.flags & detail::kUnscaled) ? 1 : 0];
    if (delta == 0) continue;
    const double elapsed = t.elapsed + delta;
    if (elapsed >= t.endAt) [[unlikely]] {
      const uint32_t index = t.index;
      _laneDone.push_back({index, t.generation});
      DropFromLane(index);
      NodeAt(index).elapsed = elapsed;
      continue;
    }
    t.elapsed = elapsed;
    _laneStepped = r + 1;
    (*t.setter)(t.start + t.span * EaseInside(t.ease, static_cast<float>(elapsed) * t.invDuration), 0, 0, 0);
  }
  _laneStepped = std::numeric_limits<size_t>::max();
  // The ends, as the general pass would play them, now that every lane tween has moved.
  for (size_t i = 0; i < _laneDone.size(); ++i) {
    const ActiveEntry e = _laneDone[i];
    TweenNode& n = NodeAt(e.index);
    if (n.generation != e.generation || !PlayToClock(e)) continue;
    // A callback gave it a delay again: the general pass goes on with it from the next frame.
    n.restFrame = frame;
    _active.push_back(e);
  }
  _laneDone.clear();
  CloseLaneHoles();
}

void TweenManager::EnterLane(uint32_t index) {
  TweenNode& n = NodeAt(index);
  const float(&range)[2] = n.data.value.range[0];
  n.lane = static_cast<uint32_t>(_lane.size());
  _lane.push_back({n.elapsed, static_cast<double>(n.duration) - kEndSnap, range[0], range[1] - range[0],
                   n.invDuration, index, &SetterAt(index), n.link, n.generation, n.ease,
                   static_cast<uint8_t>(n.flags & (detail::kUnscaled | detail::kLinked))});
}

void TweenManager::DropFromLane(uint32_t index) {
  TweenNode& n = NodeAt(index);
  LaneTween& t = _lane[n.lane];
  // The lane's clock moves only by steps that applied their value.
  if (t.elapsed != n.elapsed) {
    n.elapsed = t.elapsed;
    n.lastPos = t.elapsed;
  }
  t.index = kNoNode;
  n.lane = kNoNode;
  ++_laneHoles;
}

void TweenManager::LeaveLane(uint32_t index) {
  TweenNode& n = NodeAt(index);
  if (n.lane == kNoNode) return;
  const bool moved = n.lane < _laneStepped;
  DropFromLane(index);
  if (moved) n.restFrame = static_cast<uint32_t>(_world.GetTime().frameCount);
  _active.push_back({index, n.generation});
}

void TweenManager::CloseLaneHoles() {
  if (_laneHoles == 0) return;
  size_t kept = 0;
  for (size_t r = 0; r < _lane.size(); ++r) {
    if (_lane[r].index == kNoNode) continue;
    if (kept != r) {
      _lane[kept] = _lane[r];
      NodeAt(_lane[kept].index).lane = static_cast<uint32_t>(kept);
    }
    ++kept;
  }
  _lane.resize(kept);
  _laneHoles = 0;
}

// ------------------------------------------------------------------ timelines

void TweenManager::GotoNode(uint32_t index, double pos) {
  switch (NodeAt(index).kind) {
    case NodeKind::Value: GotoValue(index, pos); break;
    case NodeKind::Sequence: GotoSequence(index, pos); break;
    case NodeKind::Callback: GotoCallback(index, pos); break;
    case NodeKind::Free: break;
  }
}

// Reads the start value at the first applied position rather than at creation, so a step that
// follows another starts from where that one left the value.
void TweenManager::Capture(uint32_t index) {
  TweenNode& n = NodeAt(index);
  float current[4] = {0, 0, 0, 0};
  ColdAt(index).getter(current);
  auto& range = n.data.value.range;
  const bool hold = n.flags & detail::kHoldStart;
  for (int i = 0; i < 4; ++i) {
    range[i][0] = current[i];
    // With equal ends every progress yields the start value.
    if (hold) range[i][1] = current[i];
  }
  n.flags |= detail::kStarted;
  if (n.parent == kNoNode) {
    // From now on the clock counts from the start; positions are unchanged.
    n.elapsed -= n.delay;
    n.delay = 0;
    // Loops and update callbacks need the full path, and a step gets its position from its
    // sequence, so only single-play roots without OnUpdate qualify.
    n.fast = n.loops == 1 && !(n.flags & detail::kHasUpdate);
  }
}

void TweenManager::Apply(uint32_t index, float progress) {
  ApplyValue(NodeAt(index), SetterAt(index), ColdAt(index), progress);
}

// Shows a value tween at a position counted from its start. lastPos remembers the position shown,
// with -1 meaning before the start.
void TweenManager::GotoValue(uint32_t index, double pos) {
  TweenNode& n = NodeAt(index);
  if (pos < 0) {
    // Rewound before its start by a looping sequence: show the start value again.
    if (n.lastPos >= 0 && (n.flags & detail::kStarted) && LinkAlive(n)) Apply(index, 0);
    n.lastPos = -1;
    return;
  }
  const double full = FullDuration(n);
  const double p = pos > full - kEndSnap ? full : pos;
  // A step past its end gets a growing position each frame, clamped to the same full length.
  // Returning here keeps it from overwriting a later step on the same property.
  if (p == n.lastPos) return;
  // A root's link was checked by Update or CompleteNode; a step has to check its own. Its death
  // leaves the sequence running.
  if (n.parent != kNoNode && !LinkAlive(n)) {
    KillNode(index);
    return;
  }
  const uint32_t generation = n.generation;
  if (!(n.flags & detail::kStarted)) Capture(index);
  Apply(index, Progress(n, p));
  // True only when the end is crossed. Rewinding sets lastPos to -1, so a step's OnComplete runs
  // again on each loop of its sequence.
  const bool ended = p >= full && n.lastPos < full;
  // Stored before the callbacks, so that code they trigger sees the new position.
  n.lastPos = p;
  if (n.flags & detail::kHasUpdate) {
    ColdAt(index).onUpdate();
    if (n.generation != generation) return;
  }
  if (ended && (n.flags & detail::kHasComplete)) ColdAt(index).onComplete();
}

// A callback step uses lastPos as a switch: it fires when the timeline reaches it and is armed
// again when the timeline goes back before it.
void TweenManager::GotoCallback(uint32_t index, double pos) {
  TweenNode& n = NodeAt(index);
  if (pos < 0) {
    n.lastPos = -1;
    return;
  }
  if (n.lastPos >= 0) return;
  // Set before the call, so reaching this node again from inside the callback does not fire it
  // twice.
  n.lastPos = 0;
  if (ColdAt(index).onComplete) ColdAt(index).onComplete();
}

// Passes a timeline position to every live step, including those not yet begun or already ended,
// which sort that out from their own position.
void TweenManager::DriveChildren(uint32_t index, double tau) {
  TweenNode& s = NodeAt(index);
  const uint32_t generation = s.generation;
  // Backwards (a yoyo's return leg) the later steps are undone first.
  const bool forward = tau >= s.data.seq.lastTau;
  s.data.seq.lastTau = tau;
  for (uint32_t c = forward ? s.firstChild : s.data.seq.lastChild; c != kNoNode;) {
    TweenNode& child = NodeAt(c);
    const uint32_t next = forward ? child.next : child.prev;
    if (!(child.flags & detail::kDead)) {
      // At tau 0.5 a step starting at 0.3 is at 0.2, while one starting at 0.8 gets -0.3, which
      // means not begun.
      GotoNode(c, tau - child.startOffset);
      // A step's callback may kill the whole sequence; the remaining steps must then stay
      // untouched.
      if (s.generation != generation) return;
    }
    c = next;
  }
}

// Puts all live steps before their start, last one first, so where several steps change the same
// property the earliest start value is the one left showing.
void TweenManager::RewindChildren(uint32_t index) {
  TweenNode& s = NodeAt(index);
  const uint32_t generation = s.generation;
  for (uint32_t c = s.data.seq.lastChild; c != kNoNode;) {
    TweenNode& child = NodeAt(c);
    const uint32_t prev = child.prev;
    if (!(child.flags & detail::kDead)) {
      GotoNode(c, -1);
      if (s.generation != generation) return;
    }
    c = prev;
  }
  // Below any timeline position, so the next DriveChildren runs forward.
  s.data.seq.lastTau = -1;
}

// Moves a sequence to a position over all its loops and plays each loop passed on the way, so
// callbacks in skipped-over time still run, up to the loop limit.
void TweenManager::GotoSequence(uint32_t index, double pos) {
  TweenNode& s = NodeAt(index);
  const uint32_t generation = s.generation;
  if (pos < 0) {
    if (s.lastPos >= 0) {
      RewindChildren(index);
      if (s.generation != generation) return;
    }
    s.lastPos = -1;
    return;
  }
  const double full = FullDuration(s);
  const double p = pos > full - kEndSnap ? full : pos;
  if (p == s.lastPos) return;
  if (s.parent != kNoNode && !LinkAlive(s)) {
    KillNode(index);
    return;
  }
  const double prev = s.lastPos;
  const double len = s.duration;
  s.flags |= detail::kStarted;
  // All steps sit at time 0, so they are driven once, whatever the loop count.
  if (len <= 0) {
    DriveChildren(index, 0);
  } else if (p > prev) {
    const int64_t last = LoopOf(s, p);
    // With len 0.5, going from 0.4 to 1.2 plays loop 0 to its end, then all of loop 1, then loop 2
    // up to 0.2.
    int64_t loop = prev < 0 ? 0 : LoopOf(s, prev);
    for (;;) {
      const bool isLast = loop == last;
      const double local = isLast ? p - static_cast<double>(loop) * len : len;
      // Odd yoyo loops are mirrored: with len 0.5, a local time of 0.2 shows timeline position
      // 0.3.
      const bool backwards = s.loopType == LoopType::Yoyo && (loop & 1);
      DriveChildren(index, backwards ? len - local : local);
      if (s.generation != generation) return;
      if (isLast) break;
      ++loop;
      // Keep the parity of the loop (the yoyo direction) when skipping.
      const int64_t skip = (last - loop - kMaxLoopsPerStep) & ~int64_t{1};
      // With last = 1000 and loop = 1, the skip is 935 rounded down to 934, so play resumes at
      // loop 935, still odd. A zero or negative skip changes nothing.
      if (skip > 0) loop += skip;
      // Restart returns the steps to their start and arms the callbacks again. A yoyo carries on
      // from the end it has reached.
      if (s.loopType == LoopType::Restart) {
        RewindChildren(index);
        if (s.generation != generation) return;
      }
    }
  } else {
    // Only a step of a looping parent goes backwards.
    const int64_t loop = LoopOf(s, p);
    const double local = p - static_cast<double>(loop) * len;
    const bool backwards = s.loopType == LoopType::Yoyo && (loop & 1);
    DriveChildren(index, backwards ? len - local : local);
    if (s.generation != generation) return;
  }
  // Compares with the position before the move, so completion is reported when the end is crossed
  // and not again while resting there.
  const bool ended = p >= full && prev < full;
  s.lastPos = p;
  if (s.flags & detail::kHasUpdate) {
    ColdAt(index).onUpdate();
    if (s.generation != generation) return;
  }
  if (ended && (s.flags & detail::kHasComplete)) ColdAt(index).onComplete();
}

// ------------------------------------------------------------------ building sequences

void TweenManager::Place(uint32_t seqIndex, uint32_t seqGeneration, uint32_t stepIndex, uint32_t stepGeneration,
                         Placement placement, float seconds) {
  TweenNode* s = Resolve(seqIndex, seqGeneration);
  if (!s || s->kind != NodeKind::Sequence) return;
  TweenNode* step = Resolve(stepIndex, stepGeneration);
  if (!step) {
    Log::Warning("[Tween] a finished or killed tween cannot be placed in a sequence");
    return;
  }
  // Time spent in the sequence's own delay counts as started too, since elapsed is then above 0.
  if (s->flags & detail::kStarted || s->elapsed > 0) {
    Log::Error("[Tween] a sequence cannot take new steps once it has started");
    return;
  }
  bool cycle = stepIndex == seqIndex;
  // Walks up from the sequence through its parents. If A contains B, adding A to B finds A on the
  // way; without the check, driving the steps would recurse without end.
  for (uint32_t a = s->parent; a != kNoNode && !cycle; a = NodeAt(a).parent) cycle = a == stepIndex;
  if (cycle || step->parent != kNoNode || step->elapsed > 0 || (step->flags & detail::kStarted)) {
    Log::Error("[Tween] a tween can be placed once, in one sequence, before it starts");
    return;
  }
  if (!Finite(seconds) || seconds < 0) {
    Log::Error("[Tween] invalid sequence position " + std::to_string(seconds) + ", using 0");
    seconds = 0;
  }
  float at = seconds;
  if (placement == Placement::Append) at = s->duration;
  if (placement == Placement::Join) at = s->data.seq.joinAt;
  // An endless step would give the sequence an infinite length, leaving no place for a following
  // Append.
  if (step->loops < 0) {
    Log::Warning("[Tween] endless loops inside a sequence play once");
    step->loops = 1;
  }
  Attach(seqIndex, stepIndex, at, true);
}

// Links an already checked step into the sequence and fits its timing to the timeline. The caller
// must make sure that it is live, unplaced and not started.
void TweenManager::Attach(uint32_t seqIndex, uint32_t stepIndex, float at, bool movesJoin) {
  TweenNode& s = NodeAt(seqIndex);
  TweenNode& step = NodeAt(stepIndex);
  // A step's own delay becomes part of its place on the timeline.
  step.startOffset = at + step.delay;
  step.delay = 0;
  // From here on Update drops the step's own root entry, and kills leave its storage to the
  // sequence.
  step.parent = seqIndex;
  step.fast = false;
  step.flags &= static_cast<uint8_t>(~detail::kUnscaled);
  // Placed at 0.3 with delay 0.1 and two loops of 0.5, a step starts at 0.4 and ends at 1.4, so
  // the length becomes at least 1.4.
  s.duration = std::max(s.duration, static_cast<float>(step.startOffset + FullDuration(step)));
  // The place before the delay is remembered, so a joined step does not inherit the delay of the
  // step it joins.
  if (movesJoin) s.data.seq.joinAt = at;
  // The link is copied at this moment; linking the step later does not link the sequence.
  if (!(s.flags & detail::kLinked) && (step.flags & detail::kLinked)) {
    s.link = step.link;
    s.flags |= detail::kLinked;
  }
  // Keep the children ordered by start, later placements after earlier ones at the same start.
  uint32_t after = s.data.seq.lastChild;
  while (after != kNoNode && NodeAt(after).startOffset > step.startOffset) after = NodeAt(after).prev;
  // With starts 0, 0.3 and 0.5, a new step at 0.3 goes after the existing 0.3. If no step starts
  // as early, after is kNoNode and the new one becomes the first.
  step.prev = after;
  step.next = after == kNoNode ? s.firstChild : NodeAt(after).next;
  if (after == kNoNode) {
    s.firstChild = stepIndex;
  } else {
    NodeAt(after).next = stepIndex;
  }
  if (step.next == kNoNode) {
    s.data.seq.lastChild = stepIndex;
  } else {
    NodeAt(step.next).prev = stepIndex;
  }
}

void TweenManager::AppendInterval(uint32_t seqIndex, uint32_t seqGeneration, float seconds) {
  TweenNode* s = Resolve(seqIndex, seqGeneration);
  if (!s || s->kind != NodeKind::Sequence) return;
  if (!Finite(seconds) || seconds < 0) {
    Log::Error("[Tween] invalid interval " + std::to_string(seconds) + ", using 0");
    // Returning equals adding 0, as an interval changes nothing but the length.
    return;
  }
  if (s->flags & detail::kStarted || s->elapsed > 0) {
    Log::Error("[Tween] a sequence cannot take new steps once it has started");
    return;
  }
  // The join point is left alone, so a Join after an interval still starts with the last placed
  // step.
  s->duration += seconds;
}

void TweenManager::PlaceCallback(uint32_t seqIndex, uint32_t seqGeneration, TweenCallback fn, bool atEnd,
                                 float seconds) {
  TweenNode* s = Resolve(seqIndex, seqGeneration);
  if (!s || s->kind != NodeKind::Sequence) return;
  if (s->flags & detail::kStarted || s->elapsed > 0) {
    Log::Error("[Tween] a sequence cannot take new steps once it has started");
    return;
  }
  if (!Finite(seconds) || seconds < 0) {
    Log::Error("[Tween] invalid callback position " + std::to_string(seconds) + ", using 0");
    seconds = 0;
  }
  const float at = atEnd ? s->duration : seconds;
  // Allocated after all checks, so a refused callback takes no slot. The node is no root, because
  // only the sequence can trigger it.
  const uint32_t index = Allocate(static_cast<uint8_t>(NodeKind::Callback), false);
  ColdAt(index).onComplete = std::move(fn);
  // Passing false leaves the join point on the last tween or sequence. A callback inserted beyond
  // the end still lengthens the sequence to reach it.
  Attach(seqIndex, index, at, false);
}

}  // namespace mb
