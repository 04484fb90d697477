// The tutorial director of the teaching levels. Trigger volumes along their courses
// (TutorialController) switch it from step to step; at a teaching step it shows a hint with an
// animated finger on the in-run overlay and slows the game almost to a standstill in real time, and
// it lets through only the touch the step asks for. A touch-down it asks for must be held until the
// overlay's ring has filled (one second of real time); only then does the player act, and the hold
// must go on until a later step asks for the release.
//
// Every touch passes here first: the player acts on a touch only when TouchDown / TouchUp return true
// (or when there is no director: the remote switch "tutorial_on" false removes it at its start).
// The screens are reached through the ScreenRouter, the player through the stage's StagePlayer.
//
// The director lives in "Manager" for the whole process, but a level load must find it as a fresh
// director would be: whenever the play state leaves a run (anything but Playing and Goal) it returns
// to step enableFree, ends its slowdown with normal time, hides the hint and empties the ring.
#pragma once

#include <cstdint>

#include "engine/core/Routine.h"
#include "game/base/FingerAnimation.h"
#include "game/base/Singleton.h"

namespace mallowby {

class TutorialManager final : public Singleton<TutorialManager> {
 public:
  // The director's steps.
  enum class TutorialType : int32_t {
    none = 0,          // touches are refused; time runs normally
    enableSquash = 1,  // only a hold on the ground, once the ring has filled
    enableJump = 2,    // only a release on the ground
    enableSpin = 3,    // only a hold in the air, once the ring has filled
    enableFall = 4,    // only a release or a new touch in the air
    enableFree = 5,    // every touch
    prohibitUp = 6,    // the finger must stay down: releases are refused
  };

  // The hints, as the overlay shows them.
  static constexpr const char* kKeepGoing = "Keep going";
  static constexpr const char* kPressAndHold = "Press & Hold";
  static constexpr const char* kRelease = "Release";
  static constexpr const char* kHoldOn = "Hold on!";

  // Step operations, called by the volumes.
  void ShowTutorialNone();
  void ShowTutorialSquash();
  void ShowTutorialSpin();
  void ShowTutorialJump();
  void ShowTutorialFall();
  void ShowTutorialFree();
  // Step none at normal time; the hint stays as it is.
  void SetTutorialProhibit();
  // The slowdown: from time scale 1 down to a near standstill in about 0.76 s of real time (fast to
  // 0.2, slower to 0.1, slowest to 0), unless a step or an accepted touch ends it first. Starting it
  // again replaces one still running.
  void StopWithAnimation();

  // The gates, with whether the player stands on the ground: true lets the player act.
  bool TouchDown(bool isGround);
  bool TouchUp(bool isGround);
  // The overlay's ring filled during a held squash or spin step: the player acts now, and the step
  // becomes prohibitUp.
  void TouchDownActionSuccess();

  TutorialType EnableTutorial() const { return _enableTutorial; }
  bool IsStoping() const { return _isStoping; }
  bool TouchSuccess() const { return _touchSuccess; }

  // Reads "tutorial_on" (default true): false destroys this object, and with it the tutorial.
  void Start() override;

 private:
  mb::Routine SlowDown();
  // Time scale 1 and no slowdown.
  void NormalTime();
  void SetStep(TutorialType step, const char* hint, FingerAnimation finger);
  void Hint(const char* text, FingerAnimation finger);
  void HideHint();
  void LeaveRun();

  TutorialType _enableTutorial = TutorialType::enableFree;
  bool _isStoping = false;
  bool _touchSuccess = false;
  mb::RoutineHandle _slowDown;
};

}  // namespace mallowby
