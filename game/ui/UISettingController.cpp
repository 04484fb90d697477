/*
 * Keeps four on/off settings in step between the save data, the popup's switches and the engine. A
 * switch's change event reaches its handler, which stores 1 or 0 and, for sound and vibration,
 * passes the value on to the audio or haptics system. Opening the popup runs the other way and
 * pushes the stored values into the switches. Change events reach the handlers only once Start has
 * connected them, while Awake needs no switch. The privacy link is separate and reads its address
 * from a settings file at each use.
 */
#include "game/ui/UISettingController.h"

#include <filesystem>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/core/ExternalLinks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

void UISettingController::Describe(mb::TypeBuilder<UISettingController>& t) {
  DescribePopup(t);
  t.Field("audioToggle", &UISettingController::_audioToggle);
  t.Field("vibrateToggle", &UISettingController::_vibrateToggle);
  t.Field("quarterToggle", &UISettingController::_quarterToggle);
  t.Field("controllableToggle", &UISettingController::_controllableToggle);
  t.Method("ShowPop", &UISettingController::ShowPop);
  t.Method("HidePopup", &UISettingController::HidePopup);
  t.Method("SoundToggle", &UISettingController::SoundToggle);
  t.Method("VibrateToggle", &UISettingController::VibrateToggle);
  t.Method("QuarterToggle", &UISettingController::QuarterToggle);
  t.Method("ControllableToggle", &UISettingController::ControllableToggle);
  t.Method("ViewPrivacyPolicy", &UISettingController::ViewPrivacyPolicy);
}

void UISettingController::Awake() {
  // Stored "off" must hold from the first sound and cue of a start, not only once the popup opened.
  ApplySound(StoredSoundOn());
  ApplyVibration(StoredVibrateOn());
}

void UISettingController::Start() {
  // Each listener keeps this reference and tests it before the call, so a change event does
  // nothing once the reference is empty.
  const mb::Ref<UISettingController> self(this);
  const auto connect = [&](const mb::Ref<mb::Toggle>& toggle, const char* name,
                           void (UISettingController::*handler)(bool)) {
    // A switch left unset in the scene costs only its own setting: the others are still connected.
    if (!toggle) {
      mb::Log::Warning(std::string("[UISettingController] No ") + name +
                       " toggle; that setting cannot be changed here");
      return;
    }
    toggle->onValueChanged.AddListener([self, handler](bool value) {
      if (self) (self.Get()->*handler)(value);
    });
  };
  connect(_audioToggle, "audio", &UISettingController::SoundToggle);
  connect(_vibrateToggle, "vibrate", &UISettingController::VibrateToggle);
  connect(_quarterToggle, "quarter", &UISettingController::QuarterToggle);
  connect(_controllableToggle, "controllable", &UISettingController::ControllableToggle);
}

void UISettingController::ShowPop() {
  UIPopupController::ShowPop();
  // Publishing: a switch that changes stores its value again and plays its animation.
  if (_audioToggle) _audioToggle->SetIsOn(StoredSoundOn());
  if (_vibrateToggle) _vibrateToggle->SetIsOn(StoredVibrateOn());
  if (_quarterToggle) _quarterToggle->SetIsOn(StoredQuarterView());
  if (_controllableToggle) _controllableToggle->SetIsOn(StoredControllableJumping());
  // These come after the switches are set, because they read the switches back. A switch that did
  // change has its handler run twice, which is harmless: the second run stores and applies the
  // same value. Without a switch the stored value is used. The other two settings have nothing to
  // apply, so they get no such call.
  SoundToggle(_audioToggle ? _audioToggle->IsOn() : StoredSoundOn());
  VibrateToggle(_vibrateToggle ? _vibrateToggle->IsOn() : StoredVibrateOn());
}

void UISettingController::SoundToggle(bool value) {
  // Stored first, so the choice is kept even where no audio system exists to apply it.
  SaveData::SetInt("SoundOn", value ? 1 : 0);
  ApplySound(value);
}

void UISettingController::VibrateToggle(bool value) {
  SaveData::SetInt("VibrateOn", value ? 1 : 0);
  ApplyVibration(value);
}

void UISettingController::QuarterToggle(bool value) { SaveData::SetInt("QuarterOn", value ? 1 : 0); }

void UISettingController::ControllableToggle(bool value) { SaveData::SetInt("controllable_jumping", value ? 1 : 0); }

void UISettingController::ApplySound(bool on) {
  if (auto* audio = GetWorld().Get<mb::AudioSystem>()) audio->SetMasterVolume(on ? kSoundOnVolume : 0.0f);
}

void UISettingController::ApplyVibration(bool on) {
  if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->SetEnabled(on);
}

// The file is read afresh on each call. An unreadable file and a missing key both give an empty
// string, and each logs its own error.
std::string UISettingController::PrivacyPolicyAddress(const std::string& assetDirectory) {
  const std::string file = (std::filesystem::path(assetDirectory) / "settings" / "build.json").string();
  mb::Settings settings;
  std::string error;
  if (!settings.LoadFile(file, error)) {
    mb::Log::Error("[UISettingController] Build settings " + file + ": " + error + "; no privacy policy to open");
    return {};
  }
  std::string address = settings.GetString("privacyPolicyUrl", "");
  if (address.empty()) mb::Log::Error("[UISettingController] No \"privacyPolicyUrl\" in the build settings " + file);
  return address;
}

void UISettingController::ViewPrivacyPolicy() {
  const std::string address = PrivacyPolicyAddress(GetWorld().App().assetDirectory);
  // The reason is already in the log, so nothing more is reported here.
  if (address.empty()) return;
  if (auto* links = GetWorld().Get<mb::ExternalLinks>())
    links->Open(address);
  else
    mb::Log::Warning("[UISettingController] This platform opens no web pages; the privacy policy is at " + address);
}

}  // namespace mallowby
