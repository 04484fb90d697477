// A panel of the level-select strip.
#include "game/ui/LevelSelectPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/core/ScreenRouter.h"

namespace mallowby {

void LevelSelectPanel::Describe(mb::TypeBuilder<LevelSelectPanel>& t) {
  t.Field("starFrames", &LevelSelectPanel::_starFrames);
  t.Field("numText", &LevelSelectPanel::_numText);
  t.Field("preStarActive", &LevelSelectPanel::_preStarActive);
  t.Field("preStarInactive", &LevelSelectPanel::_preStarInactive);
  t.Field("panelImage", &LevelSelectPanel::_panelImage);
}

void LevelSelectPanel::SetStars(int starCount) {
  // The slots drive the loop, so a count above their number fills them all and zero or less fills
  // none. An unset slot is skipped but still uses up its index.
  for (size_t k = 0; k < _starFrames.size(); ++k)
    if (mb::Image* star = _starFrames[k].Get())
      star->sprite = static_cast<int>(k) < starCount ? _preStarActive : _preStarInactive;
}

void LevelSelectPanel::SetNum(int num) {
  if (mb::Label* text = _numText.Get()) text->SetText(std::to_string(num));
}

// This adds a listener and takes none away, so it is meant to be called once for a panel.
void LevelSelectPanel::SetButton(int index) {
  auto* button = GetGameObject().GetComponent<mb::Button>();
  if (!button) {
    mb::Log::Error("[LevelSelectPanel] Panel \"" + GetGameObject().Name() + "\" has no button");
    return;
  }
  // The listener keeps a Ref instead of a bare pointer, so a tap that arrives after the panel is
  // gone finds null and does nothing.
  mb::Ref<LevelSelectPanel> self(this);
  button->onClick.AddListener([self, index](bool) {
    if (LevelSelectPanel* panel = self.Get()) panel->Click(index);
  });
}

void LevelSelectPanel::Click(int index) {
  // The level has to change before the home screen shows, because the strip is rebuilt around
  // whichever level is current then.
  if (auto* levels = LevelManager::Instance()) levels->LoadLevel(index);
  if (auto* router = GetWorld().Get<ScreenRouter>()) router->ShowHomeUI();
}

void LevelSelectPanel::SetImageBig(const std::string& sprite) {
  if (mb::Image* image = _panelImage.Get()) image->sprite = sprite;
}

}  // namespace mallowby
