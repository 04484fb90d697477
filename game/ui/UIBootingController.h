// The boot screen: the version line and a progress bar that eases to 0.1 and then follows the
// "Manager" load (0.1 + 0.9 x progress). StartLoad, called when the remote settings have arrived,
// replaces the boot scene by "Manager" in single mode.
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

 private:
  // Scene-set: the loading bar and the version label.
  mb::Ref<mb::Image> _seek;
  mb::Ref<mb::Label> _version;
  std::vector<std::shared_ptr<mb::SceneOperation>> _loadOperations;
};

}  // namespace mallowby
