// The level-select strip.
#include "game/ui/UILevelSelectController.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/LevelManager.h"
#include "game/ui/LevelSelectPanel.h"

namespace mallowby {

namespace {
// Builds the strip of level panels, spaced by a step measured from two sample panels, and keeps
// its scroll in range. Measure runs once, from Start or from the first UpdatePanels, whichever
// comes first, and records the first panel's place, the step and the content's resting scroll.
// UpdatePanels uses these to place a new panel per record, the cursor and the scroll, and
// LateUpdate derives its limits from the same numbers, so a change to the scroll formula in one
// has to be made in the other.
mb::RectTransform* RectOf(const mb::Ref<mb::GameObject>& object) {
  return object ? object->GetComponent<mb::RectTransform>() : nullptr;
}
}  // namespace

void UILevelSelectController::Describe(mb::TypeBuilder<UILevelSelectController>& t) {
  t.Field("levelSelectPanels", &UILevelSelectController::_levelSelectPanels);
  t.Field("panelWrap", &UILevelSelectController::_panelWrap);
  t.Field("prePanelBigBlank", &UILevelSelectController::_prePanelBigBlank);
  t.Field("prePanelBigFill", &UILevelSelectController::_prePanelBigFill);
  t.Field("prePanelBlank", &UILevelSelectController::_prePanelBlank);
  t.Field("prePanelFill", &UILevelSelectController::_prePanelFill);
  t.Field("content", &UILevelSelectController::_content);
  t.Field("indicator", &UILevelSelectController::_indicator);
  t.Field("indicatorRail", &UILevelSelectController::_indicatorRail);
  t.Field("cursor", &UILevelSelectController::_cursor);
}

void UILevelSelectController::Start() { Measure(); }

void UILevelSelectController::Measure() {
  // The router may rebuild the strip before its start (a level load that completes at once).
  if (_measured) return;
  // Set before the measuring and left set when something is missing: this pass destroys the sample
  // panels, so a later one would have nothing to measure.
  _measured = true;
  if (mb::RectTransform* content = _content.Get()) {
    _firstScrollPos = content->anchoredPosition;
    _scroll = content->GetGameObject().GetComponentInParent<mb::ScrollRect>();
  } else {
    mb::Log::Error("[UILevelSelectController] The strip has no content; it does not scroll to the current level");
  }
  mb::RectTransform* first = _levelSelectPanels.empty() ? nullptr : RectOf(_levelSelectPanels[0]);
  mb::RectTransform* second = _levelSelectPanels.size() < 2 ? nullptr : RectOf(_levelSelectPanels[1]);
  if (first) _firstPanelPos = first->anchoredPosition;
  if (first && second)
    _panelInterval = second->anchoredPosition.x - _firstPanelPos.x;
  else
    mb::Log::Error("[UILevelSelectController] Two measuring panels are needed to space the strip; its panels overlap");
  const auto* levels = LevelManager::Instance();
  SizeContent(levels ? levels->DataList().size() : 0);
  for (const mb::Ref<mb::GameObject>& panel : _levelSelectPanels)
    if (panel) GetWorld().Destroy(panel.Get());
}

void UILevelSelectController::LateUpdate() {
  mb::RectTransform* content = _content.Get();
  // These checks also keep the clamp below valid. With no panels, a start of 0 and a step of 200,
  // the lower limit would be 400 and the upper 200, and std::clamp is undefined when the limits
  // are reversed; a negative step can reverse them too.
  if (!content || _panelInterval <= 0 || _currentPanels.empty()) return;
  // The scrolls UpdatePanels gives: level 1 current (one interval right of the start) to the last.
  const float most = _firstScrollPos.x + _panelInterval;
  // With a start of 0, a step of 200 and 5 panels the range runs from -600 to 200. A single panel
  // makes both limits 200, which pins the strip.
  const float least = _firstScrollPos.x - _panelInterval * (static_cast<float>(_currentPanels.size()) - 2);
  const float x = content->anchoredPosition.x;
  if (x >= least && x <= most) return;
  content->anchoredPosition.x = std::clamp(x, least, most);
  // Stops the fling as well, or its remaining speed would push the strip past the limit again.
  if (mb::ScrollRect* scroll = _scroll.Get()) scroll->StopMovement();
}

void UILevelSelectController::SizeContent(size_t levelCount) {
  const float n = static_cast<float>(levelCount);
  if (mb::RectTransform* content = _content.Get()) content->sizeDelta.x = 2 * _firstPanelPos.x + _panelInterval * n;
  // The rail covers the gaps between panels: 5 levels with a step of 200 give 800. The lower bound
  // of zero keeps an empty list from giving a negative width.
  if (mb::RectTransform* rail = _indicatorRail.Get()) rail->sizeDelta.x = _panelInterval * std::max(0.0f, n - 1);
}

void UILevelSelectController::UpdatePanels() {
  Measure();
  const auto* levels = LevelManager::Instance();
  mb::GameObject* wrap = _panelWrap.Get();
  if (!levels || !wrap) {
    mb::Log::Error("[UILevelSelectController] No level list or no panel wrap; the strip stays empty");
    return;
  }
  // Out of the wrap at once, so that a count or a path lookup sees only the new panels; they go at
  // the end of the frame.
  mb::Transform& wrapTransform = wrap->GetTransform();
  // The loop ends only because each pass detaches a child. Destroy alone takes effect at the end
  // of the frame, so the child count would never fall.
  while (wrapTransform.ChildCount() > 0) {
    mb::GameObject& old = wrapTransform.GetChild(wrapTransform.ChildCount() - 1)->GetGameObject();
    old.SetActive(false);
    old.GetTransform().SetParent(nullptr, false);
    GetWorld().Destroy(&old);
  }
  _currentPanels.clear();

  mb::RectTransform* content = _content.Get();
  if (content) content->anchoredPosition = _firstScrollPos;
  const std::vector<LevelData>& records = levels->DataList();
  SizeContent(records.size());
  const int current = levels->CurrentLevel();
  const bool developmentBuild = GetWorld().App().developmentBuild;
  std::optional<mb::Vec2> cursorAt;
  for (size_t i = 0; i < records.size(); ++i) {
    // Only the record just before decides: with level 1 cleared and level 2 not, levels 1 and 2
    // are open and level 3 is locked.
    const bool open = i == 0 || records[i - 1].isCleared;
    mb::GameObject* panel = GetWorld().Instantiate(open ? _prePanelFill : _prePanelBlank, &wrapTransform);
    if (!panel) {
      mb::Log::Error(std::string("[UILevelSelectController] No ") + (open ? "open" : "locked") +
                     " panel template; the strip stops before level " + std::to_string(i + 1));
      // The panels built so far stay, and the cursor and scroll are still set below.
      break;
    }
    const int index = static_cast<int>(i);
    panel->SetName("Level" + std::to_string(index + 1));
    const mb::Vec2 at = _firstPanelPos + mb::Vec2{_panelInterval * static_cast<float>(index), 0};
    if (auto* rect = panel->GetComponent<mb::RectTransform>()) rect->anchoredPosition = at;
    if (auto* filler = panel->GetComponent<LevelSelectPanel>()) {
      if (open) filler->SetStars(records[i].star);
      filler->SetNum(index + 1);
      // Developers may jump to any level.
      if (open || developmentBuild) filler->SetButton(index);
    }
    _currentPanels.emplace_back(panel);
    // Matched while building, so cursorAt stays empty when the current index has no panel, either
    // because it is out of range or because the loop stopped early.
    if (index == current) cursorAt = at;
  }

  if (mb::Image* indicator = _indicator.Get()) indicator->SetFillAmount(0);
  if (mb::GameObject* cursor = _cursor.Get()) {
    // No panel for the current level: no cursor rather than one at a corner of the strip.
    cursor->SetActive(cursorAt.has_value());
    if (auto* rect = cursor->GetComponent<mb::RectTransform>(); rect && cursorAt) rect->anchoredPosition = *cursorAt;
  }
  // The index counts from 0. With a step of 200 and index 3, the strip moves 400 to the left,
  // which brings the panel of index 2 to where the first one stood; index 0 moves it 200 to the
  // right. An index beyond the built panels scrolls too far here, and LateUpdate pulls it back.
  if (content)
    content->anchoredPosition = _firstScrollPos - mb::Vec2{_panelInterval * static_cast<float>(current - 1), 0};
}

}  // namespace mallowby
