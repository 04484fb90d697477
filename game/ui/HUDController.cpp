// World-anchored size labels and coin flights.
#include "game/ui/HUDController.h"

#include <cstdio>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/PlayManager.h"
#include "game/ui/UIIconCoinConroller.h"

namespace mallowby {

void HUDController::Describe(mb::TypeBuilder<HUDController>& t) {
  t.Field("prePlayerSizeDiff", &HUDController::_prePlayerSizeDiff);
  t.Field("preGotCoin", &HUDController::_preGotCoin);
  t.Field("wrapperTransform", &HUDController::_wrapperTransform);
}

namespace {
// Sizes read in the general number format with at most seven significant digits: 1.5, 2, 2.25.
void FormatSize(char (&out)[32], const char* sign, float size) {
  std::snprintf(out, sizeof out, "%s%.7g", sign, static_cast<double>(size));
}

// Both texts of a label made from the template; rewritten only when they change.
void SetTexts(mb::GameObject& label, const char* text) {
  if (auto* l = label.GetComponent<mb::Label>(); l && l->text != text) l->text.assign(text);
  if (mb::Transform* child = label.GetTransform().GetChild(0))
    if (auto* l = child->GetGameObject().GetComponent<mb::Label>(); l && l->text != text) l->text.assign(text);
}

void DestroyLabel(mb::World& world, const mb::Ref<mb::RectTransform>& label) {
  if (mb::RectTransform* rt = label.Get()) world.Destroy(&rt->GetGameObject());
}

// Both texts of a label on or off (not the object: activation allocates, and this runs every frame).
void ShowTexts(mb::GameObject& label, bool shown) {
  auto* outer = label.GetComponent<mb::Label>();
  if (!outer || outer->Enabled() == shown) return;
  outer->SetEnabled(shown);
  if (mb::Transform* child = label.GetTransform().GetChild(0))
    if (auto* inner = child->GetGameObject().GetComponent<mb::Label>()) inner->SetEnabled(shown);
}

// A label goes where `world` lands on the screen, in canvas units from the screen's lower-left corner.
// Behind the camera a point has no place on the screen: the label hides until it is in front again.
void Place(mb::RectTransform& label, const mb::Camera& cam, mb::Vec3 world, mb::Vec2 screen, float scale) {
  const mb::Vec3 s = cam.WorldToScreenPoint(world, screen);
  const bool inFront = s.z > 0;
  ShowTexts(label.GetGameObject(), inFront);
  if (!inFront) return;
  label.anchorMin = label.anchorMax = {0, 0};
  label.anchoredPosition = {s.x / scale, s.y / scale};
}
}  // namespace

void HUDController::Start() {
  _flying.reserve(16);  // coins flying at once: a handful
  auto* pm = PlayManager::Instance();
  if (!pm) {
    mb::Log::Error("[HUDController] No PlayManager: the player's label keeps its first text");
    return;
  }
  pm->CurrentSize
      .Subscribe([this](const float& n) {
        _currentSize = n;
        if (mb::RectTransform* label = _playerSize.Get()) {
          char text[32];
          FormatSize(text, "", n);
          SetTexts(label->GetGameObject(), text);
        }
      })
      .AddTo(*this);
}

mb::RectTransform* HUDController::CreateLabel(const char* text) {
  if (!_prePlayerSizeDiff) {
    mb::Log::Error("[HUDController] No size label template; the label is not shown");
    return nullptr;
  }
  mb::GameObject* copy = GetWorld().Instantiate(_prePlayerSizeDiff, &GetTransform());
  if (!copy) return nullptr;
  auto* rt = copy->GetComponent<mb::RectTransform>();
  if (!rt) {
    mb::Log::Error("[HUDController] The size label template has no RectTransform; the label is not shown");
    GetWorld().Destroy(copy);
    return nullptr;
  }
  SetTexts(*copy, text);
  // Flying coins stay drawn over the labels.
  if (mb::GameObject* wrapper = _wrapperTransform.Get(); wrapper && wrapper->GetTransform().Parent() == &GetTransform())
    wrapper->GetTransform().SetSiblingIndex(static_cast<int>(GetTransform().ChildCount()) - 1);
  return rt;
}

void HUDController::ShowBlobsSize(mb::Transform& target) {
  mb::GameObject& blob = target.GetGameObject();
  _targetTransforms.emplace_back(&blob);
  char text[32];
  FormatSize(text, blob.CompareTag(tags::kItemBigger) ? "+" : "-", target.LocalScale().x);
  mb::RectTransform* label = CreateLabel(text);
  if (label) label->GetGameObject().GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
  _sizeHUDs.emplace_back(label);
}

void HUDController::DestroyBlobSize(mb::Transform& tr) {
  const mb::GameObject* blob = &tr.GetGameObject();
  for (size_t i = 0; i < _targetTransforms.size(); ++i) {
    if (_targetTransforms[i].Get() != blob) continue;
    DestroyLabel(GetWorld(), _sizeHUDs[i]);
    _sizeHUDs.erase(_sizeHUDs.begin() + static_cast<std::ptrdiff_t>(i));
    _targetTransforms.erase(_targetTransforms.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void HUDController::ShowPlayerSize(mb::Transform& target) {
  for (size_t i = _targetTransforms.size(); i-- > 0;) {
    if (_targetTransforms[i]) continue;
    DestroyLabel(GetWorld(), _sizeHUDs[i]);
    _sizeHUDs.erase(_sizeHUDs.begin() + static_cast<std::ptrdiff_t>(i));
    _targetTransforms.erase(_targetTransforms.begin() + static_cast<std::ptrdiff_t>(i));
  }
  DestroyLabel(GetWorld(), _playerSize);
  _targetTransform = &target.GetGameObject();
  _playerSize = CreateLabel("1");
}

void HUDController::DestroPlayerSize() {
  mb::World& world = GetWorld();
  DestroyLabel(world, _playerSize);
  _playerSize.Reset();
  _targetTransform.Reset();
  for (const auto& label : _sizeHUDs) DestroyLabel(world, label);
  _sizeHUDs.clear();
  _targetTransforms.clear();
}

void HUDController::AddGotCoin() {
  mb::GameObject* wrapper = _wrapperTransform.Get();
  if (!_preGotCoin || !wrapper) {
    mb::Log::Error("[HUDController] No coin icon template or parent; coins fly no icon");
    _coinHUDs.emplace_back();
    return;
  }
  mb::GameObject* copy = GetWorld().Instantiate(_preGotCoin, &wrapper->GetTransform());
  UIIconCoinConroller* icon = copy ? copy->GetComponent<UIIconCoinConroller>() : nullptr;
  if (copy && !icon) mb::Log::Error("[HUDController] The coin icon template has no UIIconCoinConroller");
  // Awake has run (the icon knows its rectangle and the counter); until it flies it is switched off,
  // so a course of many coins keeps as many idle objects out of every frame's UI walk.
  if (icon) copy->SetActive(false);
  _coinHUDs.emplace_back(icon);
}

// Every coin added its icon when it was created, so the next icon exists; a coin that came without
// one (created while no router was there) gets its icon now rather than flying none.
void HUDController::ShowGotCoin(mb::Vec3 targetPos) {
  if (static_cast<size_t>(_coinCounter) >= _coinHUDs.size()) AddGotCoin();
  if (UIIconCoinConroller* icon = _coinHUDs[static_cast<size_t>(_coinCounter)].Get()) {
    icon->GetGameObject().SetActive(true);
    icon->ShowIconCoin(targetPos);
    if (icon->IsFlying())
      _flying.emplace_back(icon);
    else
      icon->GetGameObject().SetActive(false);
  }
  ++_coinCounter;
}

void HUDController::SwitchOffLandedIcons() {
  for (size_t i = _flying.size(); i-- > 0;) {
    UIIconCoinConroller* icon = _flying[i].Get();
    if (icon && icon->IsFlying()) continue;
    if (icon) icon->GetGameObject().SetActive(false);
    _flying[i] = _flying.back();
    _flying.pop_back();
  }
}

const UIIconCoinConroller* HUDController::CoinIcon(size_t i) const {
  return i < _coinHUDs.size() ? _coinHUDs[i].Get() : nullptr;
}

mb::GameObject* HUDController::BlobLabel(size_t i) const {
  mb::RectTransform* rt = i < _sizeHUDs.size() ? _sizeHUDs[i].Get() : nullptr;
  return rt ? &rt->GetGameObject() : nullptr;
}

mb::GameObject* HUDController::PlayerLabel() const {
  mb::RectTransform* rt = _playerSize.Get();
  return rt ? &rt->GetGameObject() : nullptr;
}

void HUDController::LateUpdate() {
  if (!_flying.empty()) SwitchOffLandedIcons();
  if (_sizeHUDs.empty() && !_playerSize) return;
  mb::World& world = GetWorld();
  // The camera's brain places the camera in its own LateUpdate, which may come after this one: it
  // brings the camera to this frame's pose first (once a frame, as the brain's own refresh does), so
  // the labels do not trail the camera by a frame.
  if (mb::CameraRig* rig = mb::CameraRig::Find(world)) rig->RefreshBrains();
  const mb::Camera* cam = mb::Camera::Main(world);
  auto* ui = world.Get<mb::UiSystem>();
  if (!cam || !ui) return;
  const mb::Vec2 screen = world.App().screenSize;
  const float scale = ui->ScaleOf(GetGameObject());
  const mb::Vec3 up{0, 1, 0};
  for (size_t i = 0; i < _sizeHUDs.size(); ++i) {
    mb::RectTransform* label = _sizeHUDs[i].Get();
    const mb::GameObject* target = _targetTransforms[i].Get();
    if (!label || !target) continue;
    const mb::Transform& tr = target->GetTransform();
    const float h = tr.LocalScale().x * 2.0f / 3.0f + 2.0f;
    Place(*label, *cam, tr.Position() + up * h, screen, scale);
  }
  mb::RectTransform* player = _playerSize.Get();
  const mb::GameObject* target = _targetTransform.Get();
  if (player && target)
    Place(*player, *cam, target->GetTransform().Position() + up * (_currentSize * 2.0f / 3.0f + 5.0f), screen, scale);
}

}  // namespace mallowby
