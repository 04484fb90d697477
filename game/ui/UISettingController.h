// The settings popup: four switches (sound, vibration, quarter view, controllable jumping), each one
// stored integer (1 on, 0 off) of the save data, and the link to the privacy-policy page. Opening
// the popup sets each switch from its stored value (a switch that changes plays its animation) and
// then applies sound and vibration, so they match the stored values even when no switch changed.
//
// Sound and vibration are also applied when the popup's object wakes, with the resident screens at
// the game's start, so that a player who switched the sound off is not met by full volume on the
// next start.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "game/ui/UIPopupController.h"

namespace mb {
class Toggle;
}

namespace mallowby {

class UISettingController final : public UIPopupController {
 public:
  static void Describe(mb::TypeBuilder<UISettingController>& t);  // the scene-file fields and calls

  // The master volume while the sound is on.
  static constexpr float kSoundOnVolume = 0.7f;

  // Opens with the base's scale bounce, then loads the switches (audio, vibrate, quarter,
  // controllable, in that order) and applies sound and vibration.
  void ShowPop() override;

  // Store and apply one setting; the switches' change events call them.
  void SoundToggle(bool value);         // "SoundOn"; master volume 0.7 or 0
  void VibrateToggle(bool value);       // "VibrateOn"; every haptic cue of the game on or off
  void QuarterToggle(bool value);       // "QuarterOn"; the camera reads it
  void ControllableToggle(bool value);  // "controllable_jumping"; the player's jump reads it

  // Opens the build settings' "privacyPolicyUrl" in the system's browser.
  void ViewPrivacyPolicy();

  void Awake() override;
  // Connects each switch to its handler. Replaces the base's start: this popup never slides.
  void Start() override;

  // The "privacyPolicyUrl" of <assets>/settings/build.json; empty (and one log line) when unset.
  static std::string PrivacyPolicyAddress(const std::string& assetDirectory);

 private:
  void ApplySound(bool on);
  void ApplyVibration(bool on);

  mb::Ref<mb::Toggle> _audioToggle;
  mb::Ref<mb::Toggle> _vibrateToggle;
  mb::Ref<mb::Toggle> _quarterToggle;
  mb::Ref<mb::Toggle> _controllableToggle;
};

}  // namespace mallowby
