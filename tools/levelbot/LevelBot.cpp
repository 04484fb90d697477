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
constexpr int kNaiveFrames = 60;  // the naive player's rhythm: a tap a second at the 1/60 s step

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

bool LevelBot::EnemyAhead(const mallowby::PlayerController& pc, float x) const {
  const float walk = pc.speed * mallowby::PlayerController::SpeedFactor(pc.Size());
  auto* stage = mallowby::StageManager::Instance();
  mb::GameObject* blobs = stage ? stage->blobs.Get() : nullptr;
  if (!blobs) return false;
  const float size = pc.Size();
  mb::Transform& parent = blobs->GetTransform();
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    mb::Transform& t = *parent.GetChild(i);
    mb::GameObject& g = t.GetGameObject();
    if (!g.ActiveInHierarchy() || !g.CompareTag("Enemy")) continue;
    const float amount = t.LocalScale().x;
    if (size - amount >= kLosingSize) continue;  // it only shrinks us: walk through it
    auto* c = g.GetComponent<mb::Collider>();
    if (!c) c = g.GetComponentInChildren<mb::Collider>();
    const float centre = c ? c->WorldBounds().Center().x : t.Position().x;
    // Take off so that the top of the jump is over the enemy's middle.
    const float ahead = centre - x;
    if (ahead > 0 && ahead <= kRiseSeconds * walk + 0.15f) return true;
  }
  return false;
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

  const mb::Vec3 p = pc->GetTransform().Position();
  const float dt = 1.0f / 60.0f;
  const float walk = pc->speed * mallowby::PlayerController::SpeedFactor(pc->Size());
  const bool rising = p.y > _lastY + 1e-4f;
  _lastX = p.x;
  _lastY = p.y;
  if (trace) {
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
  const float fallSeconds = kRiseSeconds * std::cbrt(height / std::max(maxHeight, 0.1f));
  if (pc->IsSpinning()) {
    // Hover until the far ground is within the fall.
    const float landing = p.x + fallSeconds * walk;
    if (SpanAt(landing) && SpanAt(landing + kLandMargin * 0.5f) && landing >= _targetX + kLandMargin) {
      if (trace) std::printf("  x %7.2f y %5.2f end spin\n", p.x, p.y);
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
  const bool overGap = !SpanAt(landing) && p.y > groundY + 0.5f;
  if ((_wantSpin && !rising && _airFrames > 2) || (!rising && overGap && _airFrames > 2)) {
    if (!_wantSpin) {
      const Span* far = SpanAfter(landing);
      _targetX = far ? far->minX : landing;
    }
    if (trace) std::printf("  x %7.2f y %5.2f spin\n", p.x, p.y);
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
