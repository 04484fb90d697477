/*
 * Lays out canvases, turns their elements into a draw list and routes pointer input back to them.
 * In the Late stage the canvases are sorted and their trees walked parent first, which yields
 * triangles and hit areas in the same order. In the Input stage touches and the mouse search those
 * hit areas from the end, so input meets what the last pass laid out. A press is tied to a control
 * and a scroll view by object id, and movement past a threshold turns it from a click into a drag.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace mb {

namespace {

Mat4 Translate(Vec2 t) { return Mat4::TRS({t.x, t.y, 0}, {}, Vec3::One()); }
Mat4 ScaleXY(float s) { return Mat4::TRS({}, {}, {s, s, 1}); }

Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give a zero size instead of a negative one, so nested clips stay
  // well formed.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The screen-space bounds of a local rectangle under a matrix.
Rect Bounds(const Mat4& m, const Rect& r) {
  // All four corners are needed because the matrix may rotate: the result is the upright box
  // around the turned rectangle.
  Vec3 c[4] = {m.MultiplyPoint({r.x, r.y, 0}), m.MultiplyPoint({r.x + r.width, r.y, 0}),
               m.MultiplyPoint({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint({r.x, r.y + r.height, 0})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Stores the inverse of the drawn mapping with each hit area, so Raycast can test a screen point
// in the element's own space and rotated elements are hit by their true outline, not their
// bounding box.
UiSystem::Hit UiSystem::MakeHit(ObjectId object, const Mat4& m, const Rect& rect, bool clipped, const Rect& clip) {
  Hit h{object, false, {m.m[3][0], m.m[3][1]}, {{0, 0}, {0, 0}}, rect, clipped, clip};
  // The drawn mapping: screen = A * local + origin, A = [m00 m10; m01 m11] (column-major storage).
  const float a = m.m[0][0], b = m.m[1][0], c = m.m[0][1], d = m.m[1][1];
  const float det = a * d - b * c;
  // An element scaled to nothing on an axis has no inverse; it stays marked as not invertible and
  // Raycast passes over it.
  if (std::isfinite(det) && std::fabs(det) > 1e-12f) {
    h.invertible = true;
    h.inverse[0][0] = d / det;
    h.inverse[0][1] = -b / det;
    h.inverse[1][0] = -c / det;
    h.inverse[1][1] = a / det;
  }
  return h;
}

namespace {

Vec2 ScreenSize(const World& w) {
  Vec2 s = w.App().screenSize;
  // Never below one pixel, so the canvas scale and size are not worked out from an empty screen.
  return {std::max(1.0f, s.x), std::max(1.0f, s.y)};
}

}  // namespace

UiSystem::UiSystem(World& world) : _world(world) {
  // Makes the system reachable through the world, which is how Selectable::IsInteractable finds
  // the component index.
  _world.Provide<UiSystem>(this);
  _inputCallback = _world.AddStageCallback(FrameStage::Input, [this] { ProcessPointers(); });
  _lateCallback = _world.AddStageCallback(FrameStage::Late, [this] { LayoutAndBuild(); });
  std::string fontPath = (std::filesystem::path(world.App().assetDirectory) / "fonts" / "UI.ttf").string();
  if (!world.App().assetDirectory.empty()) _font.Load(fontPath);
  _emptyTexture.width = _emptyTexture.height = 1;
  _emptyTexture.rgba = {255, 255, 255, 255};
  _emptyTexture.version = 1;
  // Room for 1024 quads at four vertices and six indices each before a frame has to allocate.
  _drawList.vertices.reserve(4096);
  _drawList.indices.reserve(6144);
  _hits.reserve(256);
  _drawOrder.reserve(32);
  // More batches than a screen with a popup over the playing HUD breaks into.
  _drawList.batches.reserve(64);
}

UiSystem::~UiSystem() {
  // The callbacks capture this object, so they must be gone before it is.
  _world.RemoveStageCallback(_inputCallback);
  _world.RemoveStageCallback(_lateCallback);
  // Withdraws only its own registration: another system provided in the meantime stays in place.
  if (_world.Get<UiSystem>() == this) _world.Provide<UiSystem>(nullptr);
}

const UiTexture& UiSystem::Texture(UiTextureId id) const {
  if (id == UiTextureId::Atlas) return _atlas.Texture();
  // Without a loaded font the renderer still gets a valid texture, a single white pixel.
  return _font.Loaded() ? _font.Texture() : _emptyTexture;
}

void UiSystem::AddCanvas(Canvas& c) {
  if (std::find(_canvases.begin(), _canvases.end(), &c) == _canvases.end()) _canvases.push_back(&c);
}

void UiSystem::RemoveCanvas(Canvas& c) { std::erase(_canvases, &c); }

// ---------------------------------------------------------------- layout and drawing

void UiSystem::Refresh() { LayoutAndBuild(); }

// Nearest active canvas, starting with the object itself; disabled canvases on the way are passed
// over.
Canvas* UiSystem::CanvasInParents(GameObject* g) const {
  for (; g; g = g->Parent())
    if (Canvas* c = _index.Parts(*g).canvas; c && c->IsActiveAndEnabled()) return c;
  return nullptr;
}

const Camera* UiSystem::DrawingCamera(const Canvas& canvas) {
  // Null means the canvas is treated as an overlay, which also covers a camera-mode canvas whose
  // camera is missing or inactive.
  if (canvas.renderMode != CanvasRenderMode::Camera) return nullptr;
  const Camera* camera = canvas.worldCamera.Get();
  return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
}

// Sizes and places the canvas root so that its rectangle exactly fills the camera's view height at
// the plane distance, facing as the camera does.
void UiSystem::PlaceInFront(GameObject& root, const Camera& camera, float planeDistance, Vec2 size, Vec2 pivot) {
  const Transform& eye = camera.GetTransform();
  float distance = planeDistance;
  // Written as a negated test so that NaN falls back to the default too; the field of view below
  // is checked the same way.
  if (!(distance > 0) || !std::isfinite(distance)) distance = 100;
  float fov = camera.fieldOfView;
  if (!(fov >= 1 && fov <= 179)) fov = 60;
  // World units per canvas unit: the canvas's height spans the view's height at that distance.
  const float k = 2 * distance * std::tan(fov * kDeg2Rad * 0.5f) / std::max(size.y, 1e-3f);
  const Quat rotation = eye.Rotation();
  // The offset keeps the rectangle centred on the view whatever its pivot: a pivot of 0.5 lies on
  // the camera's axis, a pivot of 0 half the canvas to the left and below.
  const Vec3 origin = eye.Position() + rotation * Vec3{(pivot.x - 0.5f) * size.x * k, (pivot.y - 0.5f) * size.y * k, distance};
  Transform& t = root.GetTransform();
  // Written only when it moved, so a still canvas keeps its world matrices cached.
  auto near = [](Vec3 a, Vec3 b) { return (a - b).SqrLength() <= 1e-10f * std::max(1.0f, a.SqrLength()); };
  if (!near(t.Position(), origin)) t.SetPosition(origin);
  const Quat r = t.Rotation();
  // A quaternion and its negative are the same rotation, hence the absolute value of the dot
  // product; 1 means no turn between them.
  if (std::fabs(std::fabs(r.x * rotation.x + r.y * rotation.y + r.z * rotation.z + r.w * rotation.w) - 1) > 1e-7f)
    t.SetRotation(rotation);
  if (!near(t.LocalScale(), {k, k, k})) t.SetLocalScale({k, k, k});
}

void UiSystem::LayoutAndBuild() {
  // The index grows with the world's object table, not at the first sight of each new object.
  _index.Reserve(_world.Objects().Capacity());
  // Clearing keeps the vectors' capacity, so a steady screen is rebuilt without new allocations.
  _drawList.Clear();
  _hits.clear();
  // Stable insertion sort by sort order: small, and allocation-free.
  for (size_t i = 1; i < _canvases.size(); ++i)
    for (size_t j = i; j > 0 && _canvases[j - 1]->sortOrder > _canvases[j]->sortOrder; --j)
      std::swap(_canvases[j - 1], _canvases[j]);
  // Drawn (and hit) order: camera-mode canvases by their camera's depth, then the overlays; sort order
  // inside each.
  _drawOrder.assign(_canvases.begin(), _canvases.end());
  // Infinity sorts overlays behind every finite camera depth, so they are drawn last and hit
  // first.
  auto group = [](const Canvas* c) {
    const Camera* cam = DrawingCamera(*c);
    return cam ? cam->depth : INFINITY;
  };
  // This sort has to be stable as well: canvases with equal depth keep the sort order set by the
  // first pass.
  for (size_t i = 1; i < _drawOrder.size(); ++i)
    for (size_t j = i; j > 0 && group(_drawOrder[j - 1]) > group(_drawOrder[j]); --j) std::swap(_drawOrder[j - 1], _drawOrder[j]);

  const Vec2 screen = ScreenSize(_world);
  for (Canvas* canvas : _drawOrder) {
    GameObject& root = canvas->GetGameObject();
    if (!canvas->IsActiveAndEnabled()) continue;
    // Only canvases at the top of their tree draw on their own; nested ones draw with their parent.
    if (root.Parent() && CanvasInParents(root.Parent())) continue;
    float scale = canvas->EffectiveScale(screen);
    Vec2 size = canvas->Size(screen);
    Vec2 pivot{0, 0};
    const Camera* camera = DrawingCamera(*canvas);
    if (auto* rt = _index.Parts(root).rect) {
      if (camera) {
        rt->FitRoot(size);
      } else {
        rt->Stretch();
        rt->Layout(size, {0, 0});
      }
      pivot = rt->pivot;
    }
    // Must come before the root's world matrix is read below, or the canvas would be drawn from
    // its place of the frame before.
    if (camera) PlaceInFront(root, *camera, canvas->planeDistance, size, pivot);
    _builder.SetCamera(camera ? camera->Id() : ObjectId{});
    // Canvas space: the root's own space shifted so that its lower-left corner is the origin.
    Mat4 canvasToScreen = ScaleXY(scale) * Translate({pivot.x * size.x, pivot.y * size.y}) *
                          root.GetTransform().WorldToLocal();
    // With scale 2, size 100 x 50 and a centred pivot, the root's own origin maps to (50, 25) and
    // then to pixel (100, 50). The last argument marks the root, whose layout is already done.
    Visit(root, size, pivot, canvasToScreen, 1, true, false, {}, true);
  }
  _builder.SetCamera({});
}

// Walks depth first, a parent before its children, so later siblings and children cover what came
// earlier. Alpha, raycasts and clip are passed by value: what an element changes reaches its
// subtree but not its siblings.
void UiSystem::Visit(GameObject& g, Vec2 parentSize, Vec2 parentPivot, const Mat4& canvasToScreen, float alpha,
                     bool raycasts, bool clipped, Rect clip, bool isRoot) {
  if (!g.ActiveInHierarchy()) return;
  const UiParts parts = _index.Parts(g);
  if (parts.canvas && !parts.canvas->Enabled()) return;
  RectTransform* rt = parts.rect;
  // An object without a RectTransform passes its parent's size and pivot on, so its children are
  // laid out as if it were not there.
  Vec2 size = parentSize, pivot = parentPivot;
  if (rt) {
    // Layout has to precede reading the size and the world matrix, and the children's layout
    // depends on both size and pivot.
    if (!isRoot) rt->Layout(parentSize, parentPivot);
    size = rt->Size();
    pivot = rt->pivot;
  }
  if (CanvasGroup* group = parts.group; group && group->Enabled()) {
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. Raycasts, once blocked by a group,
    // stay off for the whole subtree.
    alpha *= Clamp01(group->alpha);
    raycasts = raycasts && group->blocksRaycasts;
  }
  // A fully transparent element also records no hit area, so it lets the pointer through.
  const bool draws = alpha > 0 && parts.hasGraphic;
  if (!draws && !parts.mask) {  // a plain container: only its children need work
    for (Transform* child : g.GetTransform().Children())
      Visit(child->GetGameObject(), size, pivot, canvasToScreen, alpha, raycasts, clipped, clip, false);
    return;
  }
  const Mat4 localToScreen = canvasToScreen * g.GetTransform().LocalToWorld();
  Rect local = rt ? rt->LocalRect() : Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  if (draws) {
    for (const auto& comp : g.Components()) {
      // The role bit is what makes the static_cast below valid.
      if (!(_index.RolesOf(*comp) & UiComponentIndex::kGraphic)) continue;
      auto* graphic = static_cast<Graphic*>(comp.get());
      if (!graphic->Enabled()) continue;
      Color tint = graphic->Tint();
      Color c{graphic->color.r * tint.r, graphic->color.g * tint.g, graphic->color.b * tint.b,
              graphic->color.a * tint.a * alpha};
      _builder.Begin(_drawList, localToScreen, clipped, clip, UiTextureId::Atlas);
      graphic->Populate(_builder, local, c, *this);
      // The whole local rectangle is hit, not just the drawn shape. Entries follow draw order,
      // which Raycast relies on.
      if (graphic->raycastTarget && raycasts)
        _hits.push_back(MakeHit(g.Id(), localToScreen, local, clipped, clip));
    }
  }
  if (parts.mask) {
    // Applied after the element's own graphics, so a mask clips its children and not itself. The
    // clip is an upright box, so a rotated mask clips to the box around it.
    Rect bounds = Bounds(localToScreen, local);
    clip = clipped ? Intersect(clip, bounds) : bounds;
    clipped = true;
  }
  for (Transform* child : g.GetTransform().Children())
    Visit(child->GetGameObject(), size, pivot, canvasToScreen, alpha, raycasts, clipped, clip, false);
}

// Goes through the hit areas from last drawn to first, so the topmost element under the point
// wins.
GameObject* UiSystem::Raycast(Vec2 screen) const {
  for (auto it = _hits.rbegin(); it != _hits.rend(); ++it) {
    if (it->clipped && !it->clip.Contains(screen)) continue;
    if (!it->invertible) continue;
    const float dx = screen.x - it->origin.x, dy = screen.y - it->origin.y;
    // Brings the screen point into local space. At scale 2, a point 10 pixels right of the origin
    // becomes 5 units.
    const Vec2 p{it->inverse[0][0] * dx + it->inverse[0][1] * dy, it->inverse[1][0] * dx + it->inverse[1][1] * dy};
    if (!it->rect.Contains(p)) continue;
    // The list dates from the last layout, so an object destroyed or switched off since then is
    // skipped and the search goes on beneath it.
    if (auto* g = static_cast<GameObject*>(_world.Objects().Get(it->object)); g && g->ActiveInHierarchy()) return g;
  }
  return nullptr;
}

// Climbs to the outermost active canvas, because nested canvases are drawn with the scale of the
// one at the top. An element under no canvas gets 1.
float UiSystem::ScaleOf(GameObject& element) const {
  Canvas* c = CanvasInParents(&element);
  while (c && c->GetGameObject().Parent())
    if (Canvas* up = CanvasInParents(c->GetGameObject().Parent()))
      c = up;
    else
      break;
  return c ? c->EffectiveScale(ScreenSize(_world)) : 1.0f;
}

bool UiSystem::ScreenPointOf(GameObject& element, Vec2& out) {
  if (!element.ActiveInHierarchy()) return false;
  Canvas* top = nullptr;
  for (GameObject* g = &element; g; g = g->Parent())
    if (auto* c = g->GetComponent<Canvas>()) {
      // Stricter than CanvasInParents: one disabled canvas anywhere above hides the element, so it
      // has no screen point.
      if (!c->IsActiveAndEnabled()) return false;
      top = c;
    }
  if (!top) return false;
  // This is a full pass that also rebuilds the draw list and hit areas, so it is costly to call
  // for many elements.
  LayoutAndBuild();  // an object created this frame has no layout yet
  GameObject& root = top->GetGameObject();
  Vec2 screen = ScreenSize(_world);
  Vec2 size = top->Size(screen), pivot{0, 0};
  if (auto* rt = root.GetComponent<RectTransform>()) pivot = rt->pivot;
  // The same mapping that LayoutAndBuild hands to Visit; the two have to change together.
  Mat4 m = ScaleXY(top->EffectiveScale(screen)) * Translate({pivot.x * size.x, pivot.y * size.y}) *
           root.GetTransform().WorldToLocal() * element.GetTransform().LocalToWorld();
  Rect local{0, 0, 0, 0};
  if (auto* rt = element.GetComponent<RectTransform>()) local = rt->LocalRect();
  // The centre of the element's rectangle, or its origin when it has no RectTransform.
  Vec3 p = m.MultiplyPoint({local.x + local.width * 0.5f, local.y + local.height * 0.5f, 0});
  out = {p.x, p.y};
  return true;
}

// ---------------------------------------------------------------- pointer events

bool UiSystem::IsPointerOverUI(int pointerId) const {
  // A pointer keeps its slot through the frame in which it ends, but no longer counts as over the
  // UI.
  for (const Pointer& p : _pointers)
    if (p.active && p.id == pointerId) return p.overUi && !p.ended;
  return false;
}

UiSystem::Pointer* UiSystem::FindPointer(int id) {
  for (Pointer& p : _pointers)
    if (p.active && p.id == id) return &p;
  return nullptr;
}

void UiSystem::ProcessPointers() {
  // Pointers that ended last frame are forgotten now.
  for (Pointer& p : _pointers)
    if (p.active && p.ended) p = Pointer{};
  const Input& in = _world.GetInput();
  for (int i = 0; i < in.TouchCount(); ++i) {
    const Touch& t = in.GetTouch(i);
    if (t.phase == TouchPhase::Began) PointerDown(t.fingerId, t.position);
    Pointer* p = FindPointer(t.fingerId);
    if (!p) continue;
    // Moved before the release is handled, so the last stretch of a quick swipe can still start a
    // drag instead of a click.
    PointerMove(*p, t.position, true);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) PointerUp(*p, t.position);
  }
  // The mouse path is skipped while the pointer comes from a touch, so one finger is not handled
  // twice.
  if (!in.PointerIsTouch()) {
    if (in.PointerDown()) PointerDown(kMousePointer, in.PointerPosition());
    if (Pointer* p = FindPointer(kMousePointer)) {
      PointerMove(*p, in.PointerPosition(), false);
      if (in.PointerUp()) PointerUp(*p, in.PointerPosition());
    }
  }
}

void UiSystem::PointerDown(int id, Vec2 pos) {
  if (Pointer* old = FindPointer(id)) *old = Pointer{};
  Pointer* slot = nullptr;
  for (Pointer& p : _pointers)
    if (!p.active) {
      slot = &p;
      break;
    }
  // With all slots taken, a further pointer is ignored until one is freed.
  if (!slot) return;
  *slot = Pointer{};
  slot->id = id;
  slot->active = true;
  slot->pressPosition = slot->lastPosition = pos;
  GameObject* hit = Raycast(pos);
  slot->overUi = hit != nullptr;
  if (!hit) return;
  // Takes the nearest active control and the nearest active scroll view independently. A press on
  // a label in a button in a list thus finds both the button and the list, and PointerMove decides
  // between them.
  for (GameObject* g = hit; g; g = g->Parent()) {
    const UiParts parts = _index.Parts(*g);
    if (!slot->pressTarget.IsValid())
      if (Selectable* s = parts.selectable; s && s->IsActiveAndEnabled()) slot->pressTarget = s->Id();
    if (!slot->dragTarget.IsValid())
      if (ScrollRect* s = parts.scroll; s && s->IsActiveAndEnabled()) slot->dragTarget = s->Id();
  }
  // Targets are held as ids and looked up at each use, since a control may be destroyed while it
  // is held down.
  if (auto* s = static_cast<Selectable*>(_world.Objects().Get(slot->pressTarget))) s->OnPointerDown();
}

void UiSystem::PointerMove(Pointer& p, Vec2 pos, bool isTouch) {
  Vec2 delta = pos - p.lastPosition;
  p.lastPosition = pos;
  if (isTouch && !p.overUi && Raycast(pos)) p.overUi = true;  // slid onto an element
  auto* scroll = static_cast<ScrollRect*>(_world.Objects().Get(p.dragTarget));
  if (!scroll) return;
  // 10 pixels up to 160 dpi and in proportion above, so 20 pixels at 320 dpi: about the same
  // finger travel on dense screens.
  float threshold = 10.0f * std::max(1.0f, _world.App().dpi / 160.0f);
  if (!p.dragging && (pos - p.pressPosition).Length() > threshold) {
    p.dragging = true;
    // The control lets go before the scroll view starts, and clearing its id ends its part in this
    // press.
    if (auto* s = static_cast<Selectable*>(_world.Objects().Get(p.pressTarget))) s->OnPointerCancel();
    p.pressTarget = {};
    scroll->OnBeginDrag(pos);
    delta = pos - p.pressPosition;  // the movement up to the threshold counts too
  }
  // Screen pixels become canvas units: a move of 10 pixels at scale 2 drags by 5.
  if (p.dragging && (delta.x != 0 || delta.y != 0)) scroll->OnDrag(delta / ScaleOf(scroll->GetGameObject()));
}

void UiSystem::PointerUp(Pointer& p, Vec2 pos) {
  // Only marked here; the slot is cleared at the start of the next ProcessPointers.
  p.ended = true;
  if (p.dragging) {
    if (auto* scroll = static_cast<ScrollRect*>(_world.Objects().Get(p.dragTarget))) scroll->OnEndDrag(pos);
    return;
  }
  auto* s = static_cast<Selectable*>(_world.Objects().Get(p.pressTarget));
  if (!s) return;
  // Sent wherever the release lands, so the pressed look is undone even when no click follows.
  s->OnPointerUp();
  // A click needs the release over the pressed control (or something inside it).
  GameObject* hit = Raycast(pos);
  for (GameObject* g = hit; g; g = g->Parent())
    if (g == &s->GetGameObject()) {
      s->OnClick();
      break;
    }
}

}  // namespace mb
