// Popup transitions.
#include "game/ui/UIPopupController.h"

#include <algorithm>
#include <string>

#include "engine/audio/Haptics.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelManager.h"

namespace mallowby {

namespace {
// Builds a popup's two openings and two closings as tween sequences over its dimmer, panel and
// buttons. An opening puts the parts in their start state, shows the canvas, runs the dimmer and
// then the panel, and reveals the buttons on completion. A closing lets the pointer through first
// and hides the canvas only when its sequence completes. Both slides measure from _firstPos, which
// Start reads, so Start has to run before a slide. In a world without a TweenManager each
// transition jumps straight to its end.
constexpr float kDimmerAlpha = 0.8f;
constexpr float kDimmerFade = 0.2f;
const mb::Vec3 kSlideOffset{0, 2000, 0};  // below the resting place: off any portrait screen

constexpr float kRevealStep = 0.2f;  // each button's pop, and the gap between two buttons' starts

constexpr float kPopSwell = 0.15f;
constexpr float kPopSettle = 0.15f;
constexpr float kPopOvershoot = 1.1f;
constexpr float kSlideRise = 0.3f;

constexpr float kHidePopSwell = 0.05f;
constexpr float kHidePopShrink = 0.05f;
constexpr float kHidePopFade = 0.1f;
constexpr float kHidePopButton = 0.1f;

constexpr float kHideSlideButton = 0.05f;
constexpr float kHideSlideDrop = 0.1f;

mb::Transform* TransformOf(const mb::Ref<mb::GameObject>& object) { return object ? &object->GetTransform() : nullptr; }

// The dimmer's alpha alone: the openings have made it black.
mb::Tween FadeDimmer(mb::TweenManager& tw, const mb::Ref<mb::Image>& dimmer, float alpha, float duration) {
  // The closures hold their own copy of the reference and test it on each call, as the image can
  // go away mid-fade. The link dereferences the dimmer, so callers check that it exists first.
  return tw
      .Alpha([dimmer] { return dimmer ? dimmer->color : mb::Color::Clear(); },
             [dimmer](mb::Color c) {
               if (dimmer) dimmer->color = c;
             },
             alpha, duration)
      .SetLink(*dimmer);
}
}  // namespace

mb::Tween UIPopupController::MovePanel(mb::TweenManager& tw, mb::Vec3 place, float duration) {
  // Captured by copy, so the closures reach the panel without going through this.
  mb::Ref<mb::GameObject> panel = _popup;
  return tw
      .Vector3([panel] { return panel ? PlaceOf(*panel) : mb::Vec3{}; },
               [panel](mb::Vec3 p) {
                 if (panel) SetPlace(*panel, p);
               },
               place, duration)
      .SetLink(*_popup);
}

void UIPopupController::Describe(mb::TypeBuilder<UIPopupController>& t) { DescribePopup(t); }

// The result is in anchored or world terms depending on the element, so it should only go back
// through SetPlace on an element of the same kind.
mb::Vec3 UIPopupController::PlaceOf(const mb::GameObject& element) {
  if (const auto* rt = element.GetComponent<mb::RectTransform>())
    return {rt->anchoredPosition.x, rt->anchoredPosition.y, element.GetTransform().LocalPosition().z};
  return element.GetTransform().Position();
}

void UIPopupController::SetPlace(mb::GameObject& element, mb::Vec3 place) {
  mb::Transform& t = element.GetTransform();
  if (auto* rt = element.GetComponent<mb::RectTransform>()) {
    // The local position follows at once, so that the element reads where it is put before the next
    // layout pass (which derives the same position from the anchors).
    const mb::Vec3 local = t.LocalPosition();
    // Taken before the anchored position is overwritten. Moving from anchored (0, 0) to (0, -2000)
    // gives a delta of (0, -2000), so a local position of (10, 20) becomes (10, -1980). Only x and
    // y move by the delta; z is set outright.
    const mb::Vec2 delta{place.x - rt->anchoredPosition.x, place.y - rt->anchoredPosition.y};
    rt->anchoredPosition = {place.x, place.y};
    t.SetLocalPosition({local.x + delta.x, local.y + delta.y, place.z});
    return;
  }
  t.SetPosition(place);
}

void UIPopupController::Start() {
  // A popup without a panel still opens and closes: the transitions skip the panel's part and run
  // the dimmer and the buttons.
  if (!_popup) {
    mb::Log::Error("[UIPopupController] Popup \"" + GetGameObject().Name() + "\" has no panel");
    return;
  }
  _firstPos = PlaceOf(*_popup);
}

void UIPopupController::CatchPointer(bool catches) {
  auto* gate = GetGameObject().GetComponent<mb::CanvasGroup>();
  if (!gate) {
    if (catches) return;  // without a gate the popup catches the pointer already
    // Once added, the gate stays on the object, and the next opening switches it back to catching.
    gate = GetGameObject().AddComponent<mb::CanvasGroup>();
  }
  gate->blocksRaycasts = catches;
}

void UIPopupController::PrepareOpening() {
  // Undoes the release made by an earlier closing, which would otherwise leave the reopened popup
  // deaf to taps.
  CatchPointer(true);
  // The whole colour is replaced because the later fade changes alpha alone.
  if (_bgScreen) _bgScreen->color = mb::Color::Clear();
  for (const auto& button : _buttons)
    if (button) button->GetTransform().SetLocalScale(mb::Vec3::Zero());
}

void UIPopupController::ShowPop() {
  // Shrunk before the canvas is shown, so the panel does not appear at full size while the dimmer
  // fades in.
  if (mb::Transform* panel = TransformOf(_popup)) panel->SetLocalScale(mb::Vec3::Zero());
  PrepareOpening();
  ShowCanvas();
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) {  // a world without tweens shows the end of the opening
    if (mb::Transform* panel = TransformOf(_popup)) panel->SetLocalScale(mb::Vec3::One());
    EndOpeningAtOnce();
    return;
  }
  mb::Sequence seq = OpeningWithDimmer(*tw);
  if (mb::Transform* panel = TransformOf(_popup)) {
    seq.Append(tw->LocalScale(*panel, kPopOvershoot, kPopSwell).SetEase(mb::Ease::OutCubic));
    seq.Append(tw->LocalScale(*panel, 1.0f, kPopSettle).SetEase(mb::Ease::InOutCubic));
  } else {
    // Keeps the opening's length without a panel: the buttons still start at 0.2 + 0.15 + 0.15 =
    // 0.5 s.
    seq.AppendInterval(kPopSwell + kPopSettle);
  }
  seq.OnComplete([this] { RevealButtons(); });
}

void UIPopupController::ShowSlide() {
  // A panel resting at y = 100 starts at y = -1900. It is put there before the canvas is shown, so
  // it is not seen at rest first.
  if (_popup) SetPlace(*_popup, _firstPos - kSlideOffset);
  PrepareOpening();
  ShowCanvas();
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) {
    if (_popup) SetPlace(*_popup, _firstPos);
    EndOpeningAtOnce();
    return;
  }
  mb::Sequence seq = OpeningWithDimmer(*tw);
  if (_popup) {
    seq.Append(MovePanel(*tw, _firstPos, kSlideRise).SetEase(mb::Ease::OutCubic));
  } else {
    seq.AppendInterval(kSlideRise);
  }
  seq.OnComplete([this] { RevealButtons(); });
}

mb::Sequence UIPopupController::OpeningWithDimmer(mb::TweenManager& tw) {
  // Completion callbacks on this sequence capture this, so the link ends it together with the
  // popup.
  mb::Sequence seq = tw.Sequence().SetLink(*this);
  if (_bgScreen) {
    seq.Append(FadeDimmer(tw, _bgScreen, kDimmerAlpha, kDimmerFade));
  } else {
    seq.AppendInterval(kDimmerFade);
  }
  return seq;
}

void UIPopupController::EndOpeningAtOnce() {
  // Matches the state the fade would reach. The panel is left to the caller, since one opening
  // restores its scale and the other its place.
  if (_bgScreen) _bgScreen->color = {0, 0, 0, kDimmerAlpha};
  for (const auto& button : _buttons)
    if (button) button->GetTransform().SetLocalScale(mb::Vec3::One());
}

void UIPopupController::RevealButtons() {
  // Reached only from the completion of a sequence, so the manager that ran it is there and is not
  // tested.
  auto* tw = GetWorld().Get<mb::TweenManager>();
  for (size_t i = 0; i < _buttons.size(); ++i) {
    mb::Transform* button = TransformOf(_buttons[i]);
    if (!button) continue;
    button->SetLocalScale(mb::Vec3::Zero());
    // The delay goes by slot: three buttons start at 0, 0.2 and 0.4 s and the last is full at 0.6
    // s. An empty slot still leaves its gap.
    tw->LocalScale(*button, 1.0f, kRevealStep)
        .SetEase(mb::Ease::OutCubic)
        .SetDelay(static_cast<float>(i) * kRevealStep);
  }
}

void UIPopupController::ShrinkButtons(mb::Sequence& seq, mb::TweenManager& tw, float each) {
  for (size_t i = 0; i < _buttons.size(); ++i) {
    mb::Transform* button = TransformOf(_buttons[i]);
    if (!button) continue;
    // Inserted at absolute times, so the buttons can run beside the panel's part. At 0.1 s each,
    // the third shrinks from 0.2 to 0.3 s.
    seq.Insert(static_cast<float>(i) * each, tw.LocalScale(*button, 0.0f, each).SetEase(mb::Ease::Linear));
  }
}

void UIPopupController::HidePop() {
  CatchPointer(false);
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) {
    HideCanvas();
    return;
  }
  mb::Sequence seq = tw->Sequence().SetLink(*this);
  // The panel part and the button part both start at 0.
  if (mb::Transform* panel = TransformOf(_popup)) {
    // The panel swells from 0 to 0.05 s and is gone by 0.1 s, while the dimmer fades from 0.05 to
    // 0.15 s.
    seq.Insert(0, tw->LocalScale(*panel, kPopOvershoot, kHidePopSwell).SetEase(mb::Ease::InOutCubic));
    seq.Insert(kHidePopSwell, tw->LocalScale(*panel, 0.0f, kHidePopShrink).SetEase(mb::Ease::OutCubic));
  }
  if (_bgScreen) {
    seq.Insert(kHidePopSwell, FadeDimmer(*tw, _bgScreen, 0, kHidePopFade));
  }
  // The panel part's length even when the popup has no panel or dimmer.
  seq.InsertCallback(kHidePopSwell + kHidePopFade, [] {});
  // The longer part decides when the canvas goes: one button leaves the length at 0.15 s, three
  // stretch it to 0.3 s.
  ShrinkButtons(seq, *tw, kHidePopButton);
  seq.OnComplete([this] { HideCanvas(); });
}

void UIPopupController::HideSlide() {
  CatchPointer(false);
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw) {
    HideCanvas();
    return;
  }
  mb::Sequence seq = tw->Sequence().SetLink(*this);
  ShrinkButtons(seq, *tw, kHideSlideButton);
  // The drop waits for every button slot, filled or not, as ShrinkButtons spaces them: three slots
  // put it at 0.15 s and the end at 0.25 s. Without buttons it starts at once.
  const float dropAt = static_cast<float>(_buttons.size()) * kHideSlideButton;
  if (_popup) {
    seq.Insert(dropAt, MovePanel(*tw, _firstPos - kSlideOffset, kHideSlideDrop).SetEase(mb::Ease::Linear));
  }
  if (_bgScreen) {
    seq.Insert(dropAt, FadeDimmer(*tw, _bgScreen, 0, kHideSlideDrop));
  }
  // An empty callback holds the sequence open for the drop's length even when there is neither
  // panel nor dimmer.
  seq.InsertCallback(dropAt + kHideSlideDrop, [] {});
  seq.OnComplete([this] { HideCanvas(); });
}

void UIPopupController::HidePopup() { HideCanvas(); }

void UIPopupController::Retry() {
  if (auto* lm = LevelManager::Instance()) lm->LoadCurrentLevel();
  if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->LightTap();
}

}  // namespace mallowby
