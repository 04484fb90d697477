// A flying coin icon.
#include "game/ui/UIIconCoinConroller.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/UIManager.h"

namespace mallowby {

void UIIconCoinConroller::Awake() {
  _rectTransform = GetGameObject().GetComponent<mb::RectTransform>();
  _image = GetGameObject().GetComponent<mb::Image>();
  SetIdle(true);
  FindCounterIcon();
}

// An idle icon draws nothing: a pool grown over many retries adds no quads to a frame. Only the
// picture is switched, never the object, whose activation would allocate at every pickup.
void UIIconCoinConroller::SetIdle(bool idle) {
  _flying = !idle;
  GetTransform().SetLocalScale(idle ? mb::Vec3::Zero() : mb::Vec3::One());
  if (mb::Image* image = _image.Get()) image->SetEnabled(!idle);
}

void UIIconCoinConroller::FindCounterIcon() {
  if (_ownedCoinRectTransform) return;
  auto* router = UIManager::Instance();
  if (mb::GameObject* icon = router ? router->GetOwnedCoinIcon() : nullptr)
    _ownedCoinRectTransform = icon->GetComponent<mb::RectTransform>();
}

bool UIIconCoinConroller::IsFlying() const { return _flying; }

// The counter's icon sits in a pill of another canvas, so its anchored position means nothing
// here: its place is read from the screen, through the layout that canvas was last drawn with.
// A counter that is not shown has no place on the screen; its anchored position is used as it is.
mb::Vec2 UIIconCoinConroller::CounterPosition() const {
  const mb::RectTransform* icon = _ownedCoinRectTransform.Get();
  if (!icon) return _rectTransform ? _rectTransform->anchoredPosition : mb::Vec2{};
  mb::World& world = GetWorld();
  mb::GameObject& element = icon->GetGameObject();
  mb::Canvas* top = nullptr;
  for (mb::GameObject* g = &element; g; g = g->Parent())
    if (auto* c = g->GetComponent<mb::Canvas>()) top = c;
  auto* ui = world.Get<mb::UiSystem>();
  if (!top || !top->IsActiveAndEnabled() || !element.ActiveInHierarchy() || !ui) return icon->anchoredPosition;
  const mb::Vec2 screen = world.App().screenSize;
  mb::GameObject& root = top->GetGameObject();
  const mb::Vec2 size = top->Size(screen);
  mb::Vec2 pivot{0, 0};
  if (auto* rt = root.GetComponent<mb::RectTransform>()) pivot = rt->pivot;
  const mb::Rect local = icon->LocalRect();
  const mb::Vec3 inRoot = root.GetTransform().InverseTransformPoint(
      element.GetTransform().TransformPoint({local.x + local.width * 0.5f, local.y + local.height * 0.5f, 0}));
  const float counterScale = top->EffectiveScale(screen);
  const mb::Vec2 pixels{(inRoot.x + pivot.x * size.x) * counterScale, (inRoot.y + pivot.y * size.y) * counterScale};
  const float ownScale = ui->ScaleOf(GetGameObject());
  return {pixels.x / ownScale, pixels.y / ownScale};
}

void UIIconCoinConroller::ShowIconCoin(mb::Vec3 targetPos) {
  mb::World& world = GetWorld();
  mb::GameObject& self = GetGameObject();
  mb::RectTransform* rt = _rectTransform.Get();
  auto* tweens = world.Get<mb::TweenManager>();
  FindCounterIcon();
  if (!rt || !tweens) return;
  SetIdle(false);
  mb::Transform& tr = GetTransform();
  // Anchored to the lower-left corner of the screen, in canvas units.
  rt->anchorMin = rt->anchorMax = {0, 0};
  if (mb::Camera* cam = mb::Camera::Main(world)) {
    const mb::Vec3 s = cam->WorldToScreenPoint(targetPos, world.App().screenSize);
    auto* ui = world.Get<mb::UiSystem>();
    const float scale = ui ? ui->ScaleOf(self) : 1.0f;
    rt->anchoredPosition = {s.x / scale, s.y / scale};
  }
  tweens->Sequence()
      .Append(tweens
                  ->Vector2([rt] { return rt->anchoredPosition; }, [rt](mb::Vec2 v) { rt->anchoredPosition = v; },
                            CounterPosition(), 0.5f)
                  .SetEase(mb::Ease::OutCubic)
                  .SetLink(self))
      .Append(tweens->LocalScale(tr, 0.0f, 0.1f))
      .AppendCallback([this] { SetIdle(true); })
      .SetLink(self);
  if (mb::RectTransform* counter = _ownedCoinRectTransform.Get()) {
    mb::Transform& ctr = counter->GetGameObject().GetTransform();
    tweens->Sequence()
        .Append(tweens->LocalScale(ctr, 1.2f, 0.1f).SetEase(mb::Ease::OutCubic))
        .Append(tweens->LocalScale(ctr, 1.0f, 0.1f).SetEase(mb::Ease::InCubic))
        .SetDelay(0.4f)
        .SetLink(counter->GetGameObject());
  }
}

}  // namespace mallowby
