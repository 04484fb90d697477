/*
 * Scales a canvas to the screen and ties its lifetime to the world's UiSystem, joining it in Awake
 * and leaving it in OnDestroy. Both look the system up afresh and do nothing in a world without
 * one. Size divides by EffectiveScale, so the two agree for the same screen.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace mb {

template <>
struct EnumNames<CanvasRenderMode> {
  static constexpr const char* names[] = {"Overlay", "Camera"};
};

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("sortOrder", &Canvas::sortOrder);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("scaleFactor", &Canvas::scaleFactor);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("worldCamera", &Canvas::worldCamera);
  t.Field("planeDistance", &Canvas::planeDistance);
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void Canvas::Awake() {
  if (auto* ui = GetWorld().Get<UiSystem>()) ui->AddCanvas(*this);
}

void Canvas::OnDestroy() {
  if (auto* ui = GetWorld().Get<UiSystem>()) ui->RemoveCanvas(*this);
}

float Canvas::EffectiveScale(Vec2 screen) const {
  if (scaleFactor > 0) return scaleFactor;
  // Zero or negative sizes would break the division or the logarithm, so they give a neutral scale
  // of 1.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Logarithmic blend between matching width and matching height.
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  // A 1080 x 2400 screen gives w = 0 and h = 0.32; halfway, the scale is 2^0.16, about 1.12.
  return std::pow(2.0f, Lerp(w, h, Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::Size(Vec2 screen) const {
  float s = EffectiveScale(screen);
  return {screen.x / s, screen.y / s};
}

}  // namespace mb
