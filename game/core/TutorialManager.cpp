// The tutorial director: steps, hints, the real-time slowdown and the touch gates.
#include "game/core/TutorialManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/base/GameState.h"
#include "game/core/PlayManager.h"
#include "game/core/ScreenRouter.h"
#include "game/core/StageManager.h"
#include "game/core/StageRoles.h"
#include "game/persistence/RemoteSettings.h"

namespace mallowby {

void TutorialManager::Start() {
  if (!RemoteSettings::Client().GetBool("tutorial_on", true)) {
    GetWorld().Destroy(&GetGameObject());
    return;
  }
  if (auto* pm = PlayManager::Instance()) {
    pm->OnGameStateChanged()
        .Where([](const State& s) {
          return s.CurrentGameState != GameState::Playing && s.CurrentGameState != GameState::Goal;
        })
        .Subscribe([this](const State&) { LeaveRun(); })
        .AddTo(*this);
  }
}

// A load, the home screen or a result starts the next run as a fresh director would. A slowdown of
// the director's, running or come to its standstill, ends with normal time: one still running would
// otherwise take the time scale back down after the run's end restored it.
void TutorialManager::LeaveRun() {
  if (_isStoping) NormalTime();
  _enableTutorial = TutorialType::enableFree;
  _touchSuccess = false;
  HideHint();
  if (auto* router = GetWorld().Get<ScreenRouter>()) router->ResetTutorialInnerCircle();
}

void TutorialManager::Hint(const char* text, FingerAnimation finger) {
  if (auto* router = GetWorld().Get<ScreenRouter>()) router->ShowTutorial(text, finger);
}

void TutorialManager::HideHint() {
  if (auto* router = GetWorld().Get<ScreenRouter>()) router->HideTutorial();
}

void TutorialManager::NormalTime() {
  GetWorld().GetTime().timeScale = 1;
  _isStoping = false;
}

void TutorialManager::SetStep(TutorialType step, const char* hint, FingerAnimation finger) {
  _enableTutorial = step;
  Hint(hint, finger);
  StopWithAnimation();
}

void TutorialManager::ShowTutorialNone() {
  _enableTutorial = TutorialType::none;
  Hint(kKeepGoing, FingerAnimation::NoFinger);
  NormalTime();
}

void TutorialManager::ShowTutorialSquash() {
  SetStep(TutorialType::enableSquash, kPressAndHold, FingerAnimation::TouchDown);
}
void TutorialManager::ShowTutorialSpin() {
  SetStep(TutorialType::enableSpin, kPressAndHold, FingerAnimation::TouchDown);
}
void TutorialManager::ShowTutorialJump() { SetStep(TutorialType::enableJump, kRelease, FingerAnimation::TouchUp); }
void TutorialManager::ShowTutorialFall() { SetStep(TutorialType::enableFall, kRelease, FingerAnimation::TouchUp); }

void TutorialManager::ShowTutorialFree() {
  _enableTutorial = TutorialType::enableFree;
  HideHint();
  NormalTime();
}

void TutorialManager::SetTutorialProhibit() {
  _enableTutorial = TutorialType::none;
  NormalTime();
}

void TutorialManager::StopWithAnimation() {
  if (_slowDown) StopRoutine(_slowDown);
  _slowDown = StartRoutine(SlowDown());
}

// Each frame writes the time scale first and then lowers it by the frame's real duration, so the
// last value written when it runs out stays a small positive number (at most a fifth of a frame's
// duration): the game is nearly, not entirely, frozen until a step or an accepted touch restores
// normal time. The thresholds allow for the rounding of the float steps, which would otherwise take
// a value that reached 0.1 or 0 exactly for one just above it.
mb::Routine TutorialManager::SlowDown() {
  constexpr float kRounding = 1e-5f;
  float s = 1;
  _isStoping = true;
  while (_isStoping && s > kRounding) {
    mb::Time& time = GetWorld().GetTime();
    time.timeScale = s;
    const float dt = time.unscaledDeltaTime;
    if (s > 0.2f + kRounding)
      s -= dt * 5;
    else if (s > 0.1f + kRounding)
      s -= dt;
    else
      s -= dt / 5;
    co_await mb::NextFrame();
  }
}

bool TutorialManager::TouchDown(bool isGround) {
  _touchSuccess = false;
  auto* router = GetWorld().Get<ScreenRouter>();
  switch (_enableTutorial) {
    case TutorialType::enableSquash:
      if (isGround && router) router->ShowTutorialInnerCircle();
      return false;
    case TutorialType::enableSpin:
      if (!isGround && router) router->ShowTutorialInnerCircle();
      return false;
    case TutorialType::none:
      NormalTime();
      Hint(kKeepGoing, FingerAnimation::DontTouch);
      return false;
    case TutorialType::enableFall:
      if (isGround) return false;
      [[fallthrough]];
    case TutorialType::enableFree:
      NormalTime();
      HideHint();
      _touchSuccess = true;
      return true;
    case TutorialType::prohibitUp:
      NormalTime();
      return false;
    case TutorialType::enableJump:
      return false;
  }
  return false;
}

bool TutorialManager::TouchUp(bool isGround) {
  _touchSuccess = false;
  switch (_enableTutorial) {
    case TutorialType::enableJump:
    case TutorialType::enableFall:
      if (isGround != (_enableTutorial == TutorialType::enableJump)) return false;
      _enableTutorial = TutorialType::enableFree;
      [[fallthrough]];
    case TutorialType::enableFree:
      HideHint();
      NormalTime();
      _touchSuccess = true;
      return true;
    case TutorialType::enableSquash:
    case TutorialType::enableSpin:
      if (auto* router = GetWorld().Get<ScreenRouter>()) router->ResetTutorialInnerCircle();
      return false;
    case TutorialType::prohibitUp:
      Hint(kHoldOn, FingerAnimation::KeepTouch);
      StopWithAnimation();
      return false;
    case TutorialType::none:
      return false;
  }
  return false;
}

void TutorialManager::TouchDownActionSuccess() {
  _enableTutorial = TutorialType::prohibitUp;
  HideHint();
  _isStoping = false;
  _touchSuccess = true;
  GetWorld().GetTime().timeScale = 1;
  if (auto* stage = StageManager::Instance())
    if (StagePlayer* player = stage->GetPlayerController()) player->TouchDownAction();
}

}  // namespace mallowby
