// Helpers of the screens' tests: the booted game's screens by path, and the "Manager" scene with
// objects and router references of a test's own.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "tests/support/GameWorld.h"

namespace screenstest {

constexpr mb::Vec2 kOutside{540, 700};  // the middle of the course, away from every button

inline mb::Canvas* CanvasAt(mbtest::GameWorld& game, const std::string& path) {
  mb::GameObject* g = game.World().FindByPath(path);
  return g ? g->GetComponent<mb::Canvas>() : nullptr;
}

inline bool Shown(mbtest::GameWorld& game, const std::string& path) {
  mb::Canvas* c = CanvasAt(game, path);
  return c && c->IsActiveAndEnabled();
}

inline bool Active(mbtest::GameWorld& game, const std::string& path) {
  mb::GameObject* g = game.World().FindByPath(path);
  return g && g->ActiveSelf();
}

// The built "Manager" scene with `routerFields` added to the UIManager component (JSON members, each
// followed by a comma), `objects` added at the end of the scene (JSON entries, each preceded by a
// comma) and isAd as given. Install it with World().Assets().AddSceneText("Manager", ...) before
// booting.
inline std::string ManagerScene(const std::string& routerFields, const std::string& objects, bool isAd = false) {
  std::ifstream in(MB_BUILD_DIR "/assets/scenes/Manager.scene.json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  auto replace = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return at != std::string::npos;
  };
  if (!replace("\"type\": \"UIManager\",", "\"type\": \"UIManager\"," + routerFields)) return {};
  if (isAd && !replace("\"isAd\": false", "\"isAd\": true")) return {};
  const size_t end = text.rfind(']');
  if (end == std::string::npos) return {};
  text.insert(end, objects);
  return text;
}

}  // namespace screenstest
