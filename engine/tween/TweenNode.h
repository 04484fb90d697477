// Private to the tween module: the pooled record behind every tween, sequence and sequence callback.
// Only the module's .cpp files include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace mb::detail {

constexpr uint32_t kNoNode = 0xFFFFFFFFu;
constexpr uint32_t kChunkShift = 8;
constexpr uint32_t kChunkSize = 1u << kChunkShift;
constexpr uint32_t kChunkMask = kChunkSize - 1;

enum class NodeKind : uint8_t { Free, Value, Sequence, Callback };

enum NodeFlag : uint8_t {
  kDead = 1 << 0,         // killed or finished; the generation has moved on
  kStarted = 1 << 1,      // start values captured (value) / timeline entered (sequence)
  kUnscaled = 1 << 2,     // a root driven by unscaled time
  kHasUpdate = 1 << 3,
  kHasComplete = 1 << 4,
  kLinked = 1 << 5,       // dies with the object `link`
  kHoldStart = 1 << 6,    // the target was unusable: the tween holds its start value
  kCompleting = 1 << 7,   // inside Complete: a nested Complete of the same tween does nothing
};

// Start and target per channel, side by side so that a float tween reads one cache line.
struct ValuePayload {
  float range[4][2];  // [channel][0] start, [channel][1] target
};
struct SequencePayload {
  double lastTau;     // timeline time the children were last driven to; -1 before the start
  float joinAt;       // where the next Join places its step
  uint32_t lastChild;
};

// Hot part: everything one frame of one tween reads. A float tween's frame touches the first cache
// line only.
struct alignas(64) TweenNode {
  double elapsed = 0;   // root: seconds on its clock, delay included until it starts (then folded in)
  double lastPos = -1;  // position last applied (seconds into the first loop); -1 before the start
  float duration = 0;   // value: one loop; sequence: the timeline's length
  float invDuration = 0;  // value: 1 / duration, 0 for a zero duration
  float delay = 0;
  int32_t loops = 1;  // >= 1, or -1 for endless
  uint32_t generation = 1;
  // The pass leaves the node alone in this frame: the frame it was made in (it first advances in the
  // next), or the frame its clock already moved in the lane when it left it.
  uint32_t restFrame = 0;
  uint32_t parent = kNoNode;
  NodeKind kind = NodeKind::Free;
  ValueKind valueKind = ValueKind::Float;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  uint8_t flags = 0;
  // A started one-loop root value tween with no per-update callback: the frame pass advances it
  // inline (a float one in the lane). Cleared by anything that changes those facts.
  bool fast = false;
  union {
    ValuePayload value;
    SequencePayload seq;
  } data{};
  ObjectId link{};
  int32_t id = 0;
  float startOffset = 0;  // child: where it starts on the parent's timeline
  uint32_t firstChild = kNoNode;
  uint32_t next = kNoNode;
  uint32_t prev = kNoNode;
  uint32_t lane = kNoNode;  // position in the manager's lane while a running float tween lives there
};
static_assert(offsetof(TweenNode, data) + sizeof(float[2]) <= 64, "a float tween's frame reads one cache line");
static_assert(sizeof(TweenNode) == 128);

// A running fast float tween as the lane keeps it: everything one frame of it reads, packed, so the
// lane's loop touches this record and the setter only. While a tween is in the lane this clock is
// the true one and the node's elapsed and lastPos are brought up to date when it leaves.
struct LaneTween {
  double elapsed;     // the clock (its delay already folded in, so also its position)
  double endAt;       // duration less the end snap: a step reaching it finishes in the full path
  float start;
  float span;         // target - start
  float invDuration;
  uint32_t index;     // the node; kNoNode once it left (the hole closes after the lane's pass)
  const ValueSetter* setter;
  ObjectId link;
  uint32_t generation;
  Ease ease;
  uint8_t flags;      // the node's kUnscaled and kLinked
};

// Cold part: touched when a tween starts, ends or calls back.
struct TweenCold {
  ValueGetter getter;
  TweenCallback onUpdate;
  TweenCallback onComplete;  // also the action of a sequence callback step
};

// Storage never moves, so a node stays addressable while callbacks create more tweens.
struct TweenChunk {
  TweenNode nodes[kChunkSize];
  ValueSetter setters[kChunkSize];
  TweenCold cold[kChunkSize];
};

}  // namespace mb::detail
