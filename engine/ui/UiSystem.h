// The UI system of a world: lays out every canvas, builds the draw list the renderer draws, and runs
// the pointer event system (press, release, click, drag; "is this pointer over a UI element").
//
// Overlay canvases are drawn over everything, in sort order. A camera-mode canvas (renderMode Camera
// with a live worldCamera) is drawn in that camera's pass, at the back, below what the camera sees; its
// root is placed in front of the camera at planeDistance and scaled so that the canvas exactly fills
// the camera's view, so 3D objects under it stand where their UI parents are drawn (a strip of models
// inside a screen). Both kinds fill the screen at the same scale factor and are hit-tested in screen
// space; camera-mode canvases lie below every overlay canvas for hits as for drawing.
//
// Frame stages: pointer events at FrameStage::Input (so Update hooks already know whether a touch is
// over the UI), layout and the draw list at FrameStage::Late (after tweens and LateUpdates moved
// things). Hit tests use the layout of the previous frame, as what the player saw.
//
// "Over a UI element" for a pointer: true from the frame a press begins over an element (or the
// held pointer slides onto one) up to the frame before it ends; false in the frame it ends. Touches
// are asked by finger id; the mouse by kMousePointer, with the same timing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Font.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiComponentIndex.h"
#include "engine/ui/UiDraw.h"

namespace mb {

class World;
class Canvas;
class GameObject;
class Graphic;
class Camera;

class UiSystem {
 public:
  static constexpr int kMousePointer = -1;

  // Loads the UI font from <assets>/fonts/UI.ttf (logs and draws without text if it is missing).
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  bool IsPointerOverUI(int pointerId) const;
  // The topmost raycast-target graphic's object under a screen point (pixels, y up), or null.
  GameObject* Raycast(Vec2 screen) const;
  // The screen point of the centre of an element's rectangle; false when it is not on a shown canvas.
  bool ScreenPointOf(GameObject& element, Vec2& out);
  // Canvas units per screen pixel of the canvas `element` is on (1 if none).
  float ScaleOf(GameObject& element) const;

  const UiDrawList& DrawList() const { return _drawList; }
  const UiTexture& Texture(UiTextureId id) const;
  const SpriteAtlas& Atlas() const { return _atlas; }
  SpriteAtlas& Atlas() { return _atlas; }  // a game adds its icons at start-up
  const Font& GetFont() const { return _font; }

  // Runs layout and the draw list now (tests; the frame does it at FrameStage::Late).
  void Refresh();
  // Layout and drawing work of the last Refresh, for benchmarks.
  size_t ElementCount() const { return _hits.size(); }

  // The UI roles of components, cached by id: what the UI's own components use instead of
  // GetComponent<T>() in per-frame work.
  UiComponentIndex& ComponentIndex() const { return _index; }

  // Canvases register themselves.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

 private:
  struct Hit {
    ObjectId object;
    // Screen -> local for what is drawn: local (x, y, 0) lands on screen (x, y) through the matrix's
    // x/y block, so hit tests invert that 2 x 2 block. A flattened (zero-scale, edge-on) target
    // has none and is never hit.
    bool invertible;
    Vec2 origin;             // the screen point of the local origin
    float inverse[2][2];     // [row][column]
    Rect rect;
    bool clipped;
    Rect clip;
  };
  struct Pointer {
    int id = 0;
    bool active = false;
    bool ended = false;  // ended this frame: kept for one frame, reporting "not over"
    bool overUi = false;
    bool dragging = false;
    Vec2 pressPosition{};
    Vec2 lastPosition{};
    ObjectId pressTarget{};
    ObjectId dragTarget{};
  };

  void ProcessPointers();
  void PointerDown(int id, Vec2 p);
  void PointerMove(Pointer& ptr, Vec2 p, bool isTouch);
  void PointerUp(Pointer& ptr, Vec2 p);
  Pointer* FindPointer(int id);
  static Hit MakeHit(ObjectId object, const Mat4& localToScreen, const Rect& rect, bool clipped, const Rect& clip);
  void LayoutAndBuild();
  // The camera a canvas is drawn by: its worldCamera in Camera mode while that camera is enabled on an
  // active object; otherwise null (the canvas is an overlay).
  static const Camera* DrawingCamera(const Canvas& canvas);
  // Puts a camera-mode canvas's root where the canvas fills the camera's view at planeDistance.
  static void PlaceInFront(GameObject& root, const Camera& camera, float planeDistance, Vec2 size, Vec2 pivot);
  // The nearest active and enabled canvas on `g` or above it.
  Canvas* CanvasInParents(GameObject* g) const;
  void Visit(GameObject& g, Vec2 parentSize, Vec2 parentPivot, const Mat4& canvasToScreen, float alpha,
             bool raycasts, bool clipped, Rect clip, bool isRoot);

  World& _world;
  int _inputCallback = 0;
  int _lateCallback = 0;
  SpriteAtlas _atlas;
  Font _font;
  UiTexture _emptyTexture;
  UiDrawList _drawList;
  UiMeshBuilder _builder;
  mutable UiComponentIndex _index;
  std::vector<Hit> _hits;
  std::vector<Canvas*> _canvases;
  std::vector<Canvas*> _drawOrder;  // this frame's canvases as drawn: by camera depth, overlays last
  std::array<Pointer, 12> _pointers{};
};

}  // namespace mb
