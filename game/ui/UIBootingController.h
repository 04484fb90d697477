// The boot screen: the version line and a progress bar that eases to 0.1 and then follows the
// "Manager" load (0.1 + 0.9 x progress). StartLoad, called when the remote settings have arrived,
// replaces the boot scene by "Manager" in single mode.
//
// The screen itself outlives its scene: it stays over everything while "Manager" wakes, the first
// level loads and the home screen waits out its show delay, and goes in the frame the home screen
// (or any screen of a later state) is shown, so that no frame between the two shows a black window
// or a course without its screens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/BootScreen.h"
#include "game/ui/UIController.h"

namespace mb {
class Image;
class Label;
class SceneOperation;
}  // namespace mb

namespace mallowby {

class UIBootingController final : public UIController, public BootScreen {
 public:
  static void Describe(mb::TypeBuilder<UIBootingController>& t);  // the scene-file fields

  std::string sceneName = "Manager";  // scene-set, as are the bar and the version label

  void StartLoad() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  // Scene-set: the loading bar and the version label.
  mb::Ref<mb::Image> _seek;
  mb::Ref<mb::Label> _version;
  std::vector<std::shared_ptr<mb::SceneOperation>> _loadOperations;
  bool _covering = false;
  double _menuSince = -1;  // unscaled time of the first covered frame in Menu

  // The game shows a screen of its own: the home screen in Menu, or any state past it.
  bool GameScreenShown();
};

}  // namespace mallowby
