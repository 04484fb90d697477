// The level-select strip of the home screen: one panel per level record, open for the first level
// and every level after a cleared one, locked beyond; a cursor on the current level, and the strip
// scrolled so that the level before the current one stands where the first panel stood.
//
// Scene contract: `_levelSelectPanels` are two or more panels placed under the wrap only to measure
// the layout (the first panel's anchored position and the step to the next); they are destroyed at
// start. The wrap fills `_content`, and the cursor is a child of `_content` anchored as the panels
// are, so that a panel's anchored position is the cursor's place and the cursor scrolls with them.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Serialization.h"

namespace mb {
class Image;
class RectTransform;
class ScrollRect;
}  // namespace mb

namespace mallowby {

class UILevelSelectController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<UILevelSelectController>& t);  // the scene-file fields

  // Rebuilds the strip from the level records: the old panels leave the wrap at once (their destroy
  // follows at the end of the frame), so the wrap holds exactly one panel per level afterwards, also
  // after several rebuilds in one frame.
  void UpdatePanels();

  // The panels built, in level order.
  const std::vector<mb::Ref<mb::GameObject>>& CurrentPanels() const { return _currentPanels; }
  float PanelInterval() const { return _panelInterval; }
  mb::Vec2 FirstScrollPos() const { return _firstScrollPos; }

  void Start() override;
  // Keeps a dragged or flung strip between the scroll of the first level and that of the last.
  void LateUpdate() override;

 private:
  // The start's measuring and sizing, once, before the first rebuild.
  void Measure();
  // The content spans every panel with the first panel's margin either side; the rail runs from the
  // first panel to the last.
  void SizeContent(size_t levelCount);

  // Scene-set.
  std::vector<mb::Ref<mb::GameObject>> _levelSelectPanels;
  mb::Ref<mb::GameObject> _panelWrap;
  mb::Prefab _prePanelBigBlank;  // not used by the strip
  mb::Prefab _prePanelBigFill;   // not used by the strip
  mb::Prefab _prePanelBlank;
  mb::Prefab _prePanelFill;
  mb::Ref<mb::RectTransform> _content;
  mb::Ref<mb::Image> _indicator;
  mb::Ref<mb::RectTransform> _indicatorRail;
  mb::Ref<mb::GameObject> _cursor;
  mb::Ref<mb::ScrollRect> _scroll;  // the scroll view above the content, found at start

  std::vector<mb::Ref<mb::GameObject>> _currentPanels;
  mb::Vec2 _firstScrollPos{};
  float _panelInterval = 0;
  mb::Vec2 _firstPanelPos{};
  bool _measured = false;
};

}  // namespace mallowby
