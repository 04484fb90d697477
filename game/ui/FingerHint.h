// The animated finger that goes with a tutorial hint. Five triggers, set by id as an animator's
// are: "TouchDown" (a finger pressing down), "TouchUp" (lifting off), "DontTouch" (shaking under a
// cross), "KeepTouch" (held down), "None" (no finger). Each gesture is a looping tween of the finger's
// parts; it plays while the hint's canvas is shown and stops while it is hidden. An id that names no
// trigger (0 among them) changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace mb {
class Canvas;
class GameObject;
class Image;
class RectTransform;
}  // namespace mb

namespace mallowby {

enum class FingerGesture : uint8_t { None, TouchDown, TouchUp, DontTouch, KeepTouch };

class FingerHint final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<FingerHint>& t);  // the scene-file fields

  // The id of a trigger name (32-bit FNV-1a; never 0, which stands for "no trigger").
  static constexpr int32_t StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h == 0 ? 1 : static_cast<int32_t>(h);
  }

  void SetTrigger(int32_t id);
  // Real time instead of game time, so the finger keeps moving while the tutorial slows the game.
  void SetUnscaledTime(bool unscaled);
  bool UnscaledTime() const { return _unscaled; }
  FingerGesture Gesture() const { return _gesture; }
  int32_t LastTrigger() const { return _lastTrigger; }
  // Whether a gesture's tween is running.
  bool IsPlaying() const;

  void Awake() override;
  // Starts the gesture when the hint's canvas turns on, stops it when it turns off.
  void Update() override;

 private:
  void Play();
  void Stop();
  // The gesture's pose at `phase` (0 to 1) of its loop; phase 0 is also its rest.
  void Pose(float phase);

  // Scene-set: the finger picture, the ring that spreads from the fingertip, the "don't" cross.
  mb::Ref<mb::RectTransform> _finger;
  mb::Ref<mb::Image> _ripple;
  mb::Ref<mb::GameObject> _cross;

  mb::Ref<mb::Canvas> _canvas;  // the nearest canvas above: the hint's own
  mb::Ref<mb::Image> _fingerImage;
  mb::Vec2 _restPosition{};
  FingerGesture _gesture = FingerGesture::None;
  int32_t _lastTrigger = 0;
  bool _unscaled = false;
  bool _shown = false;
  mb::Tween _loop;
};

}  // namespace mallowby
