// A canvas: the root of a tree of UI elements. Its enabled flag shows or hides the whole screen
// without touching the objects (a hidden screen keeps its objects, subscriptions and tweens alive).
// Overlay canvases draw over everything in sort order. A Camera-mode canvas with a worldCamera is drawn
// by that camera, behind what the camera sees, and its root is placed in front of the camera (see
// UiSystem.h): keep such a root at the top of the scene or under unscaled parents. Without a live
// worldCamera a Camera-mode canvas is an overlay. The reference resolution is 1080 x 1920 portrait and
// the scale factor maps canvas units to screen pixels.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace mb {

class Camera;

enum class CanvasRenderMode { Overlay, Camera };

class Canvas final : public Component {
 public:
  static void Describe(TypeBuilder<Canvas>& t);  // the scene-file fields

  int sortOrder = 0;
  Vec2 referenceResolution{1080, 1920};
  // Screen pixels per canvas unit. 0: matched to the screen (width/height blend of the reference).
  float scaleFactor = 0;
  // How the reference resolution is matched when scaleFactor is 0: 0 width, 1 height.
  float matchWidthOrHeight = 0.5f;
  CanvasRenderMode renderMode = CanvasRenderMode::Overlay;
  Ref<Camera> worldCamera;  // for Camera mode: the camera that draws the canvas, and what it sees
  float planeDistance = 100;  // for Camera mode: how far in front of the camera the canvas stands

  void Awake() override;
  void OnDestroy() override;

  // The scale factor in effect for `screen` pixels.
  float EffectiveScale(Vec2 screen) const;
  // The canvas's size in canvas units for `screen` pixels.
  Vec2 Size(Vec2 screen) const;
};

// Multiplies the alpha of everything below it and can make a subtree ignore the pointer.
class CanvasGroup final : public Component {
 public:
  static void Describe(TypeBuilder<CanvasGroup>& t);  // the scene-file fields

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips everything below it to its rectangle (scroll views use one on their viewport).
class RectMask final : public Component {};

}  // namespace mb
