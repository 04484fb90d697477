// The boot screen.
#include "game/ui/UIBootingController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace mallowby {

// Binds the scene-file fields, then drives the loading bar in two phases: Start tweens the fill to
// its first mark, and once StartLoad has queued a scene load, Update sets the fill from that
// load's progress. _loadOperations links the two: while it is empty Update leaves the bar alone,
// and the completion callback removes its own entry.
void UIBootingController::Describe(mb::TypeBuilder<UIBootingController>& t) {
  t.Field("seek", &UIBootingController::_seek);
  t.Field("version", &UIBootingController::_version);
  t.Field("sceneName", &UIBootingController::sceneName);
}

void UIBootingController::Start() {
  if (_version) _version->SetText("ver " + GetWorld().App().version);
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (_seek && tweens) {
    // The tween's callbacks hold their own reference and test it on each call, because the bar may
    // be gone while the tween still runs.
    mb::Ref<mb::Image> seek = _seek;
    tweens
        ->Float([seek] { return seek ? seek->FillAmount() : 0.0f; },
                [seek](float v) {
                  if (seek) seek->SetFillAmount(v);
                },
                0.1f, 0.1f)
        .SetLink(*this);
  }
}

void UIBootingController::Update() {
  // Progress 0.5 gives a fill of 0.55.
  if (!_loadOperations.empty() && _seek) _seek->SetFillAmount(0.1f + 0.9f * _loadOperations.front()->Progress());
}

void UIBootingController::StartLoad() {
  auto op = GetWorld().Scenes().LoadSceneAsync(sceneName, mb::LoadSceneMode::Single);
  // A load that cannot start leaves the boot screen up, with the bar where the tween put it.
  if (!op) {
    mb::Log::Error("[Boot] Unable to load [" + sceneName + "]");
    return;
  }
  // The single-mode load destroys this screen before its completion runs; the line is still due.
  mb::Ref<UIBootingController> self(this);
  op->OnCompleted([self](mb::SceneOperation& done) {
    if (UIBootingController* boot = self.Get())
      std::erase_if(boot->_loadOperations,
                    [&done](const std::shared_ptr<mb::SceneOperation>& o) { return o.get() == &done; });
    mb::Log::Info("Boot Complete");
  });
  // Moved last: op is empty after this line, so the callback has to be registered before it.
  _loadOperations.push_back(std::move(op));
}

}  // namespace mallowby
