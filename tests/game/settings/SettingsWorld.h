// The booted game with its settings and debug popups at hand, driven as a player drives them: the
// popups are opened as their buttons open them (ShowPop) and everything inside is clicked at its
// screen point once the opening has played.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIDebugController.h"
#include "game/ui/UISettingController.h"
#include "tests/support/GameWorld.h"

namespace mbtest {

// The opening's bounce and its buttons' reveal, with a frame to spare.
inline constexpr float kOpeningSeconds = 1.2f;

inline mallowby::UISettingController& SettingsPopup(GameWorld& game) {
  return *game.World().FindByPath("SettingsPopup")->GetComponent<mallowby::UISettingController>();
}
inline mallowby::UIDebugController& DebugPopup(GameWorld& game) {
  return *game.World().FindByPath("DebugPopup")->GetComponent<mallowby::UIDebugController>();
}

inline void OpenSettings(GameWorld& game) {
  SettingsPopup(game).ShowPop();
  game.StepSeconds(kOpeningSeconds);
}
inline void OpenDebug(GameWorld& game) {
  DebugPopup(game).ShowPop();
  game.StepSeconds(kOpeningSeconds);
}

// A click at the element's screen point; false when the element is not on a shown canvas.
inline bool ClickObject(GameWorld& game, const std::string& path) {
  const mb::Vec2 p = game.ScreenPointOf(path);
  if (p.x < 0) return false;
  game.Click(p);
  return true;
}

inline mb::RectTransform& RectOf(GameWorld& game, const std::string& path) {
  return *game.World().FindByPath(path)->GetComponent<mb::RectTransform>();
}

}  // namespace mbtest
