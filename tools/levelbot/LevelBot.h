// The level bot's pilot: each frame it reads the course ahead of the player (blobs, the ground
// volumes and the gaps between them) and decides whether the one finger is down. It jumps over
// enemies that would shrink the blob below the losing size, timed by their volumes' near and far
// edges, their tops and the blob's own width, and over gaps a jump clears; it spins over wider gaps
// and over enemies a jump cannot carry it past (hovering until it comes down clear of them on
// ground), and walks into friendly blobs.
// Deterministic: the decision depends only on the world's state, which the fixed step makes
// reproducible.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace mb {
class Collider;
class Input;
class World;
}  // namespace mb

namespace mallowby {
class PlayerController;
}

namespace mbbot {

class LevelBot {
 public:
  // Where the bot's finger touches: the middle of the course, away from every home-screen button.
  static constexpr mb::Vec2 kTouchPoint{540, 700};

  explicit LevelBot(mb::World& world) : _world(world) {}

  // Forgets the course and the run's counts; the next Think gathers the ground volumes of the level
  // now loaded.
  void Reset();
  // Feeds this frame's touch. Call once per frame before the world steps, during a run.
  void Think(mb::Input& input);
  // Lifts the finger if it is down (at the end of a run, so no touch leaks into the next screen).
  void Release(mb::Input& input);

  bool trace = false;  // print each decision and landing to stdout
  bool drive = true;   // false: watch (and trace) only, never touch
  // The naive player instead of the best play: a tap (press, release a frame later) once a second of
  // game time while on the ground, never a touch in the air, so it never spins.
  bool naive = false;
  // The rhythm player instead (when >= 0): a tap (press, release a frame later) every `rhythm`
  // seconds of game time, on the ground or in the air alike; 0 never touches. Like every way of
  // playing it still does what a tutorial hint asks while one asks for something.
  float rhythm = -1;
  // A newcomer's reaction time: a hint's touch (press or release) is given this many real seconds
  // after the tutorial step that asks for it began, not at once.
  float reaction = 0;
  // Told of every touch the bot gives, as it gives it (down, then the point), for a session's record.
  std::function<void(bool, mb::Vec2)> onTouch;

  bool FingerDown() const { return _down; }
  // Since the last Reset.
  int Jumps() const { return _jumps; }
  int Spins() const { return _spins; }

 private:
  struct Span {
    float minX, maxX, topY;
  };
  void GatherGround();
  // The ground spans this frame, merged where they touch, sorted by minX.
  void MeasureGround();
  // The span under x (within a small tolerance); null over a gap.
  const Span* SpanAt(float x) const;
  // The first span starting after x.
  const Span* SpanAfter(float x) const;
  // An enemy ahead that walking into would take the size below the losing size (after the smaller
  // ones before it that the blob walks through), as its volume's x range and top.
  struct Threat {
    float nearX, farX, topY, amount;
  };
  void MeasureThreats(const mallowby::PlayerController& pc);
  float HalfWidth(const mallowby::PlayerController& pc) const;
  float JumpHeight(const mallowby::PlayerController& pc) const;
  bool TakeOffWindow(const mallowby::PlayerController& pc, const Threat& e, float fromY, float& earliest,
                     float& latest) const;
  bool EnemyAhead(const mallowby::PlayerController& pc, float x) const;
  bool LandingClear(const mallowby::PlayerController& pc, float x, float groundY, bool anyEnemy) const;
  void NaiveThink(mb::Input& input, const mallowby::PlayerController& pc);
  void RhythmThink(mb::Input& input, const mallowby::PlayerController& pc);
  void Press(mb::Input& input);
  void Lift(mb::Input& input);

  mb::World& _world;
  std::vector<mb::Ref<mb::Collider>> _grounds;
  std::vector<Span> _spans;
  std::vector<Threat> _threats;
  std::vector<Threat> _enemies;  // the enemies ahead that are no threat: walking through them only shrinks
  float _halfWidth = 0;          // of the blob's contact volume this frame, for the threats (HalfWidth)
  bool _gathered = false;
  bool _down = false;
  bool _wantSpin = false;
  float _targetX = 0;      // the start of the ground a spin aims for
  float _spinSeconds = 0;  // game time since the bot's spin began
  float _lastX = 0;
  float _lastY = 0;
  int _airFrames = 0;
  int _naiveFrames = 0;    // since the last naive tap
  float _rhythmClock = 0;  // game seconds since the rhythm player's last tap
  int _tutorialStep = -1;  // the tutorial step last seen, and real frames since it began
  int _stepFrames = 0;
  bool _wasGrounded = true;
  float _lastSize = 0;
  int _lastPickups = -1;  // coins x 10 + stars, for the trace
  int _jumps = 0;
  int _spins = 0;
};

}  // namespace mbbot
