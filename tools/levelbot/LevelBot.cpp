// The level bot's pilot.
#include "tools/levelbot/LevelBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/core/TutorialManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/PlayerColliderController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ToonAnimator.h"
#include "tools/levelbot/TutorialFollower.h"

namespace mbbot {

namespace {

constexpr int kFinger = 0;
constexpr float kRiseSeconds = 0.4f;  // a full jump's rise; its fall to the take-off height as long
constexpr float kEdgeMargin = 0.7f;   // take off this close to an edge
constexpr float kLandMargin = 1.0f;   // land at least this far onto the far ground
constexpr float kLosingSize = 0.5f;
constexpr float kEnemyMargin = 0.15f;  // kept clear of an enemy's volume on every side
constexpr int kTakeOffFrames = 2;      // a press, then the release that jumps: the rise starts after this
constexpr int kNaiveFrames = 60;       // the naive player's rhythm: a tap a second at the 1/60 s step

void CollectGround(mb::Transform& t, std::vector<mb::Ref<mb::Collider>>& out) {
  mb::GameObject& g = t.GetGameObject();
  if (g.CompareTag("Ground"))
    if (auto* c = g.GetComponent<mb::Collider>()) out.emplace_back(c);
  for (size_t i = 0; i < t.ChildCount(); ++i) CollectGround(*t.GetChild(i), out);
}

}  // namespace

void LevelBot::Reset() {
  _grounds.clear();
  _spans.clear();
  _gathered = false;
  _down = false;
  _wantSpin = false;
  _airFrames = 0;
  _naiveFrames = 0;
  _rhythmClock = 0;
  _tutorialStep = -1;
  _stepFrames = 0;
  _wasGrounded = true;
  _lastSize = 0;
  _lastPickups = -1;
  _targetX = _lastX = _lastY = 0;
  _jumps = _spins = 0;
}

void LevelBot::GatherGround() {
  std::vector<mb::GameObject*> roots;
  _world.RootObjects(roots);
  for (mb::GameObject* r : roots) CollectGround(r->GetTransform(), _grounds);
  _spans.reserve(_grounds.size());
  _gathered = true;
}

void LevelBot::MeasureGround() {
  _spans.clear();
  for (auto& ref : _grounds) {
    mb::Collider* c = ref.Get();
    if (!c || !c->GetGameObject().ActiveInHierarchy()) continue;
    const mb::Bounds b = c->WorldBounds();
    _spans.push_back({b.min.x, b.max.x, b.max.y});
  }
  std::sort(_spans.begin(), _spans.end(), [](const Span& a, const Span& b) { return a.minX < b.minX; });
  // Merge spans that touch: a blob walks across them without falling.
  size_t out = 0;
  for (size_t i = 0; i < _spans.size(); ++i) {
    if (out > 0 && _spans[i].minX <= _spans[out - 1].maxX + 0.05f) {
      _spans[out - 1].maxX = std::max(_spans[out - 1].maxX, _spans[i].maxX);
    } else {
      _spans[out++] = _spans[i];
    }
  }
  _spans.resize(out);
}

const LevelBot::Span* LevelBot::SpanAt(float x) const {
  for (const Span& s : _spans)
    if (x >= s.minX - 0.05f && x <= s.maxX + 0.05f) return &s;
  return nullptr;
}

const LevelBot::Span* LevelBot::SpanAfter(float x) const {
  for (const Span& s : _spans)
    if (s.minX > x) return &s;
  return nullptr;
}

// The blob's half width: at least what the jump's stretch widens the contact volume to (1.2 times
// the size; the squash before it is as wide), or what it is now when wider (a spin spreads it to twice
// the size, and the fall after the spin narrows it only slowly).
float LevelBot::HalfWidth(const mallowby::PlayerController& pc) const {
  float half = 0.6f * pc.Size();
  if (const auto* contact = pc.GetGameObject().GetComponentInChildren<mallowby::PlayerColliderController>())
    if (const auto* volume = contact->GetGameObject().GetComponent<mb::Collider>()) {
      const mb::Bounds b = volume->WorldBounds();
      half = std::max(half, (b.max.x - b.min.x) * 0.5f);
    }
  return half;
}

void LevelBot::MeasureThreats(const mallowby::PlayerController& pc) {
  _threats.clear();
  _enemies.clear();
  _halfWidth = HalfWidth(pc);
  auto* stage = mallowby::StageManager::Instance();
  mb::GameObject* blobs = stage ? stage->blobs.Get() : nullptr;
  if (!blobs) return;
  const float x = pc.GetTransform().Position().x - _halfWidth;
  mb::Transform& parent = blobs->GetTransform();
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    mb::Transform& t = *parent.GetChild(i);
    mb::GameObject& g = t.GetGameObject();
    if (!g.ActiveInHierarchy() || !g.CompareTag("Enemy")) continue;
    auto* c = g.GetComponent<mb::Collider>();
    if (!c) c = g.GetComponentInChildren<mb::Collider>();
    if (!c) continue;
    const mb::Bounds b = c->WorldBounds();
    if (b.max.x < x) continue;  // behind us
    _threats.push_back({b.min.x, b.max.x, b.max.y, t.LocalScale().x});
  }
  std::sort(_threats.begin(), _threats.end(), [](const Threat& a, const Threat& b) { return a.nearX < b.nearX; });
  // Walking through an enemy only shrinks us while the size it leaves, after the ones before it that
  // we walk through too, stays above the losing size: the others are the threats.
  float size = pc.Size();
  size_t out = 0;
  for (const Threat& e : _threats) {
    if (size - e.amount >= kLosingSize + 0.01f) {
      size -= e.amount;
      _enemies.push_back(e);
      continue;
    }
    _threats[out++] = e;
  }
  _threats.resize(out);
}

// A full jump from height `fromY` over a threat: the x range in which the take-off must lie so that
// the blob's front edge is above the enemy's top before it reaches the enemy's near edge and its back
// edge is past the far edge before it comes down to that top again. False when no take-off clears it
// (too tall, or too wide for the time the jump stays above it: a spin has to carry it over).
bool LevelBot::TakeOffWindow(const mallowby::PlayerController& pc, const Threat& e, float fromY, float& earliest,
                             float& latest) const {
  const float walk = pc.speed * mallowby::PlayerController::SpeedFactor(pc.Size());
  const float hw = 0.6f * pc.Size() + kEnemyMargin;  // a take-off's width, not a spin's
  const float height = e.topY - fromY + kEnemyMargin;
  const float jump = std::max(JumpHeight(pc), 0.1f);
  const float c = height <= 0 ? 1 : (height < jump ? std::cbrt(1 - height / jump) : 0);
  const float up = kRiseSeconds * (1 - c), down = kRiseSeconds * (1 + c);
  latest = e.nearX - hw - walk * up;
  earliest = e.farX + hw - walk * down;
  return c > 0 && earliest <= latest;
}

float LevelBot::JumpHeight(const mallowby::PlayerController& pc) const {
  auto* animator = pc.GetGameObject().GetComponent<mallowby::ToonAnimator>();
  return animator ? animator->MaxHeight() : 9.0f;
}

// Jump now for the first threat ahead: once the take-off point (a press now leaves the ground two
// frames on) has reached the middle of the threat's window, or its latest point when no take-off
// clears it (the air then spins over it, see LandingClear).
bool LevelBot::EnemyAhead(const mallowby::PlayerController& pc, float x) const {
  const float walk = pc.speed * mallowby::PlayerController::SpeedFactor(pc.Size());
  const float y = pc.GetTransform().Position().y;
  const float takeOff = x + walk * kTakeOffFrames / 60.0f;
  for (const Threat& e : _threats) {
    if (e.nearX < x - _halfWidth) continue;  // already among it: nothing to gain
    float earliest = 0, latest = 0;
    const bool clears = TakeOffWindow(pc, e, y, earliest, latest);
    const float at = clears ? (earliest + latest) * 0.5f : latest - kEnemyMargin;
    // The first threat decides; later ones are for the air to handle.
    return takeOff + walk / 60.0f > at;
  }
  return false;
}

// Whether a blob coming down at `x` touches no threat: its back edge past every threat it comes
// down after, and room before the next one to take off over it again. `anyEnemy`: nor on one that
// it could walk through (a hover can as well go on past it and keep the size).
bool LevelBot::LandingClear(const mallowby::PlayerController& pc, float x, float groundY, bool anyEnemy) const {
  const float walk = pc.speed * mallowby::PlayerController::SpeedFactor(pc.Size());
  const float hw = _halfWidth + kEnemyMargin;
  if (anyEnemy)
    for (const Threat& e : _enemies)
      if (x + hw >= e.nearX && x - hw <= e.farX) return false;
  for (const Threat& e : _threats) {
    if (x - hw > e.farX) continue;
    float earliest = 0, latest = 0;
    TakeOffWindow(pc, e, groundY, earliest, latest);
    // Landing, the landing frame and a press: the next take-off is this far on.
    return x + walk * (kTakeOffFrames + 1) / 60.0f <= latest;
  }
  return true;
}

void LevelBot::Press(mb::Input& input) {
  if (_down || !drive) return;
  input.TouchBegin(kFinger, kTouchPoint);
  if (onTouch) onTouch(true, kTouchPoint);
  _down = true;
}

void LevelBot::Lift(mb::Input& input) {
  if (!_down) return;
  input.TouchEnd(kFinger, kTouchPoint);
  if (onTouch) onTouch(false, kTouchPoint);
  _down = false;
}

void LevelBot::Release(mb::Input& input) { Lift(input); }

void LevelBot::Think(mb::Input& input) {
  auto* stage = mallowby::StageManager::Instance();
  auto* pc = stage ? dynamic_cast<mallowby::PlayerController*>(stage->GetPlayerController()) : nullptr;
  if (!pc) return;
  const mb::Vec3 p = pc->GetTransform().Position();
  if (trace) {  // every way of playing
    if (pc->IsGrounded() != _wasGrounded)
      std::printf("  x %7.2f y %5.2f %s\n", p.x, p.y, pc->IsGrounded() ? "lands" : "leaves the ground");
    auto* coins = mallowby::CoinManager::Instance();
    auto* pm = mallowby::PlayManager::Instance();
    const int got = (coins ? coins->earnedCoin : 0) * 10 + (pm ? pm->CurrentStar.Value() : 0);
    if (got != _lastPickups && _lastPickups >= 0)
      std::printf("  x %7.2f y %5.2f picks up %d coin(s), %d star(s)\n", p.x, p.y, (got - _lastPickups) / 10,
                  (got - _lastPickups) % 10);
    _lastPickups = got;
    if (pc->Size() != _lastSize) std::printf("  x %7.2f size %.2f -> %.2f\n", p.x, _lastSize, pc->Size());
  }
  _wasGrounded = pc->IsGrounded();
  _lastSize = pc->Size();

  // While a tutorial hint asks for something, the bot does as it says.
  if (auto* tutorial = mallowby::TutorialManager::Instance()) {
    const int step = static_cast<int>(tutorial->EnableTutorial());
    _stepFrames = step == _tutorialStep ? _stepFrames + 1 : 0;
    _tutorialStep = step;
  }
  if (const std::optional<bool> finger = TutorialFinger(*pc, _down)) {
    if (*finger != _down && _stepFrames < static_cast<int>(reaction * 60 + 0.5f)) return;  // not yet
    if (*finger)
      Press(input);
    else
      Lift(input);
    return;
  }
  if (rhythm >= 0) {
    RhythmThink(input, *pc);
    return;
  }
  if (naive) {
    NaiveThink(input, *pc);
    return;
  }
  if (!_gathered) GatherGround();
  MeasureGround();
  MeasureThreats(*pc);

  const float dt = 1.0f / 60.0f;
  const float walk = pc->speed * mallowby::PlayerController::SpeedFactor(pc->Size());
  const bool rising = p.y > _lastY + 1e-4f;
  _lastX = p.x;
  _lastY = p.y;

  if (pc->IsGrounded()) {
    _airFrames = 0;
    if (_down) {  // squashed last frame: release to jump
      Lift(input);
      _jumps += drive;
      return;
    }
    const Span* here = SpanAt(p.x);
    const Span* next = SpanAfter(here ? here->maxX : p.x);
    const float reach = 2 * kRiseSeconds * walk;
    bool jump = EnemyAhead(*pc, p.x);
    if (pc->CurrentSpeed() == 0) {
      // Standing at a stop sign: leave once the far ground is within a jump.
      if (next && here && next->minX - p.x <= reach - kLandMargin) {
        jump = true;
        _wantSpin = false;
      }
    } else if (here && next && here->maxX - p.x <= kEdgeMargin + walk * dt) {
      const float landing = p.x + reach;
      jump = true;
      _wantSpin = landing < next->minX + kLandMargin;
      _targetX = next->minX;
    } else if (jump) {
      _wantSpin = false;
    }
    if (jump) {
      if (trace) std::printf("  x %7.2f jump%s\n", p.x, _wantSpin ? " (to spin)" : "");
      Press(input);
    }
    return;
  }

  // In the air.
  ++_airFrames;
  auto* animator = pc->GetGameObject().GetComponent<mallowby::ToonAnimator>();
  const float maxHeight = animator ? animator->MaxHeight() : 9.0f;
  const Span* below = SpanAt(p.x);
  const Span* ahead = SpanAfter(p.x);
  const float groundY = below ? below->topY : (ahead ? ahead->topY : 0.0f);
  const float height = std::max(0.0f, p.y - groundY);
  const float h = std::max(maxHeight, 0.1f);
  float fallSeconds = kRiseSeconds * std::cbrt(height / h);  // a fall that starts here, from a hover
  if (animator && !rising && !pc->IsSpinning()) {
    // Already falling since the top: what is left of that fall's first leg.
    const float top = animator->FallPointY();
    if (top >= p.y && top - groundY <= h)
      fallSeconds = kRiseSeconds * (std::cbrt((top - groundY) / h) - std::cbrt((top - p.y) / h));
  }
  if (pc->IsSpinning()) {
    // Hover until the far ground is within the fall, clear of threats; clear of every enemy too
    // unless no such landing comes before the spin runs out.
    _spinSeconds += _world.GetTime().deltaTime;
    const float landing = p.x + fallSeconds * walk;
    auto fits = [&](float x, bool anyEnemy) {
      const Span* at = SpanAt(x);
      return at && SpanAt(x + kLandMargin * 0.5f) && x >= _targetX + kLandMargin &&
             LandingClear(*pc, x, at->topY, anyEnemy);
    };
    bool end = fits(landing, true);
    if (!end && fits(landing, false)) {
      const float reach = std::max(0.0f, pc->SpinDuration() - _spinSeconds - 2 * dt) * walk;
      end = true;
      for (float more = 0.1f; more <= reach && end; more += 0.1f) end = !fits(landing + more, true);
    }
    if (end) {
      if (trace) std::printf("  x %7.2f y %5.2f end spin (down at %.2f)\n", p.x, p.y, landing);
      Lift(input);
    }
    return;
  }
  if (_down) {  // a press that did not turn into a spin (already spun): let go
    Lift(input);
    return;
  }
  if (pc->IsSpined()) return;
  // At the top of the jump, or falling towards a gap: spin to hover.
  const float landing = p.x + fallSeconds * walk;
  // Below the ground's top the blob has fallen into a gap already: nothing to save.
  const Span* landingSpan = SpanAt(landing);
  const bool overGap = !landingSpan && p.y > groundY + 0.5f;
  // Coming down onto an enemy that would end the run (or too close before one to jump it): hover on.
  const bool overEnemy = landingSpan && p.y > groundY + 0.5f && !LandingClear(*pc, landing, landingSpan->topY, false);
  if (!rising && _airFrames > 2 && (_wantSpin || overGap || overEnemy)) {
    if (!_wantSpin) {
      const Span* far = overGap ? SpanAfter(landing) : nullptr;
      _targetX = far ? far->minX : landing - kLandMargin;
    }
    if (trace) std::printf("  x %7.2f y %5.2f spin\n", p.x, p.y);
    _spinSeconds = 0;
    Press(input);
    _spins += drive;
    _wantSpin = false;
  }
}

void LevelBot::NaiveThink(mb::Input& input, const mallowby::PlayerController& pc) {
  if (_down) {  // the tap's release: a jump when it squashed on the ground
    Lift(input);
    return;
  }
  if (++_naiveFrames < kNaiveFrames || !pc.IsGrounded()) return;
  _naiveFrames = 0;
  Press(input);
  _jumps += drive;
}

void LevelBot::RhythmThink(mb::Input& input, const mallowby::PlayerController& pc) {
  if (_down) {  // the tap's release
    Lift(input);
    return;
  }
  if (rhythm <= 0) return;
  // The game time of the frame about to be stepped: a tutorial slowdown slows the rhythm too.
  _rhythmClock += (1.0f / 60.0f) * _world.GetTime().timeScale;
  if (_rhythmClock < rhythm) return;
  _rhythmClock -= rhythm;
  if (pc.IsGrounded())
    _jumps += drive;
  else if (!pc.IsSpined())
    _spins += drive;
  Press(input);
}

}  // namespace mbbot
