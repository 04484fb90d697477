// The in-run overlay.
#include "game/ui/UIPlayingController.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/TutorialManager.h"
#include "game/economy/AdManager.h"
#include "game/ui/FingerHint.h"

namespace mallowby {

// Binds the in-run overlay to the run's state and drives the tutorial's hint and hold ring. Start
// subscribes the trail and the star pictures to PlayManager's values, which then push each change,
// while StartGame resets the stars, the level number and the back button for a new run. The hint
// is a canvas switched on and off around a text and a finger trigger. The ring is a routine that
// ShowTutorialInnerCicle starts and ResetInnerCircle ends through the flag _resetInnerCircle.
void UIPlayingController::Describe(mb::TypeBuilder<UIPlayingController>& t) {
  t.Field("tutorialSpinText", &UIPlayingController::_tutorialSpinText);
  t.Field("preTrailStar", &UIPlayingController::_preTrailStar);
  t.Field("indicator", &UIPlayingController::_indicator);
  t.Field("fingerAnimator", &UIPlayingController::_fingerAnimator);
  t.Field("tutorialCanvas", &UIPlayingController::_tutorialCanvas);
  t.Field("numLv", &UIPlayingController::_numLv);
  t.Field("innerCircle", &UIPlayingController::_innerCircle);
  t.Field("buttonBack", &UIPlayingController::_buttonBack);
  t.Method("GoHome", &UIPlayingController::GoHome);
  t.Method("ShowTutorialInnerCicle", &UIPlayingController::ShowTutorialInnerCicle);
}

UIPlayingController::UIPlayingController()
    : _hashTouchDown(FingerHint::StringToHash("TouchDown")),
      _hashTouchUp(FingerHint::StringToHash("TouchUp")),
      _hashDontTouch(FingerHint::StringToHash("DontTouch")),
      _hashKeepTouch(FingerHint::StringToHash("KeepTouch")),
      _hashNone(FingerHint::StringToHash("None")) {}

void UIPlayingController::Start() {
  if (auto* pm = PlayManager::Instance()) {
    // Both callbacks capture this, so AddTo binds each subscription to this object's lifetime.
    pm->CurrentStar.Subscribe([this](const int& n) { UpdateStar(n); }).AddTo(*this);
    pm->CurrentDistance.Subscribe([this](const float& d) { UpdateTrail(d); }).AddTo(*this);
  } else {
    mb::Log::Error("[UIPlayingController] No PlayManager: the trail and the stars stay as they are");
  }
  if (auto* finger = _fingerAnimator.Get()) finger->SetUnscaledTime(true);
  if (auto* canvas = _tutorialCanvas.Get()) canvas->SetEnabled(false);
}

void UIPlayingController::StartGame() {
  ShowStarPicture(0);
  auto* lm = LevelManager::Instance();
  if (mb::Label* label = _numLv.Get()) {
    char text[16];
    // Levels count from 0 and the label from 1: level 4 reads "5", and a missing LevelManager
    // reads "1".
    std::snprintf(text, sizeof text, "%d", (lm ? lm->CurrentLevel() : 0) + 1);
    label->text.assign(text);
  }
  if (mb::GameObject* back = _buttonBack.Get()) {
    // The empty test must come before the read of entry 0. Without a manager or any level data the
    // back button stays hidden.
    const bool firstCleared = lm && !lm->DataList().empty() && lm->DataList()[0].isCleared;
    back->SetActive(firstCleared);
  }
}

// A course without a length (a stage that measured none) shows an empty trail.
void UIPlayingController::UpdateTrail(float distance) {
  mb::Image* indicator = _indicator.Get();
  if (!indicator) return;
  auto* pm = PlayManager::Instance();
  const float total = pm ? pm->totalDistance : 0;
  // At 30 units into a course of 120 the trail fills to 0.25. The test on total keeps a zero
  // length out of the division.
  indicator->SetFillAmount(total > 0 ? distance / total : 0);
}

void UIPlayingController::UpdateStar(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _preTrailStar.size()) return;
  ShowStarPicture(index);
}

void UIPlayingController::ShowStarPicture(int index) {
  // An index outside the list leaves both the pictures and _shownStar alone, so ShownStar() keeps
  // naming the last valid count.
  if (index < 0 || static_cast<size_t>(index) >= _preTrailStar.size()) return;
  _shownStar = index;
  for (size_t i = 0; i < _preTrailStar.size(); ++i)
    if (mb::GameObject* picture = _preTrailStar[i].Get()) picture->SetActive(i == static_cast<size_t>(index));
}

int32_t UIPlayingController::TriggerOf(FingerAnimation animType) const {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a gesture is added.
  switch (animType) {
    case FingerAnimation::TouchDown:
      return _hashTouchDown;
    case FingerAnimation::TouchUp:
      return _hashTouchUp;
    case FingerAnimation::DontTouch:
      return _hashDontTouch;
    case FingerAnimation::KeepTouch:
      return _hashKeepTouch;
    case FingerAnimation::NoFinger:
      return _hashNone;
  }
  return 0;
}

void UIPlayingController::ShowTutorial(const std::string& text, FingerAnimation animType) {
  // Hints can follow each other without HideTutorial between them: the text is replaced, the
  // canvas stays on and a new trigger is set.
  if (mb::Label* label = _tutorialSpinText.Get()) label->text = text;
  if (auto* canvas = _tutorialCanvas.Get()) canvas->SetEnabled(true);
  if (auto* finger = _fingerAnimator.Get()) finger->SetTrigger(TriggerOf(animType));
}

void UIPlayingController::HideTutorial() {
  if (auto* canvas = _tutorialCanvas.Get()) canvas->SetEnabled(false);
}

mb::Routine UIPlayingController::RunInnerCircle() {
  mb::Image* ring = _innerCircle.Get();
  if (!ring) co_return;
  ring->SetFillAmount(0);
  // A reset made while no ring was running leaves the flag set; uncleared, it would end this ring
  // before its first frame.
  _resetInnerCircle = false;
  // Fill amounts clamp at 1, so the loop ends at exactly 1 once a second of real time has passed.
  while (ring->FillAmount() < 1 && !_resetInnerCircle) {
    co_await mb::NextFrame();
    // The image may be destroyed during the wait, so the pointer from before it must not be used
    // again.
    ring = _innerCircle.Get();
    if (!ring) co_return;
    ring->SetFillAmount(ring->FillAmount() + GetTime().unscaledDeltaTime);
  }
  // The loop also ends on a reset, so the fill decides between success and cancel. It has to be
  // read before the next line empties the ring.
  const bool filled = ring->FillAmount() >= 1;
  ring->SetFillAmount(0);
  if (filled) {
    if (auto* tutorial = TutorialManager::Instance()) tutorial->TouchDownActionSuccess();
    _innerCircleFilled.OnNext();
  }
}

void UIPlayingController::ShowTutorialInnerCicle() {
  // Two routines on one ring would both add the frame time and fill it in about half a second.
  if (_innerCircleRoutine) StopRoutine(_innerCircleRoutine);
  _innerCircleRoutine = StartRoutine(RunInnerCircle());
}

void UIPlayingController::ResetInnerCircle() {
  // The flag ends the routine at its next frame; emptying the image here makes the ring vanish at
  // once.
  _resetInnerCircle = true;
  if (mb::Image* ring = _innerCircle.Get()) ring->SetFillAmount(0);
}

void UIPlayingController::GoHome() {
  mb::Time& time = GetWorld().GetTime();
  // Only a slowed or paused game is brought back to 1; a faster scale is left as it is.
  if (time.timeScale < 1) time.timeScale = 1;
  if (auto* pm = PlayManager::Instance()) pm->Home();
  if (auto* lm = LevelManager::Instance()) lm->LoadCurrentLevel();
  if (auto* ads = AdManager::Instance()) ads->ShowAd(AdName::Interstitial);
}

}  // namespace mallowby
