// The boot screen.
#include "game/ui/UIBootingController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/PlayManager.h"
#include "game/ui/UIStartController.h"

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

namespace {
// Seconds of Menu after which the cover goes even if no home screen showed.
constexpr double kLongestHomeWait = 1.0;

bool StartScreenShown(const mb::GameObject& g) {
  if (!g.ActiveInHierarchy()) return false;
  if (g.GetComponent<UIStartController>())
    if (const auto* canvas = g.GetComponent<mb::Canvas>(); canvas && canvas->Enabled()) return true;
  for (const mb::Transform* child : g.GetTransform().Children())
    if (StartScreenShown(child->GetGameObject())) return true;
  return false;
}
}  // namespace

bool UIBootingController::GameScreenShown() {
  const PlayManager* play = PlayManager::Instance();
  if (!play || !play->HasPublished()) return false;
  switch (play->CurrentGameState()) {
    case GameState::Loading:
      return false;  // the loading overlay is up, or will be
    case GameState::Menu: {
      // The home screen shows a moment after the state: the cover waits for it, though not for ever,
      // so that a home screen that never shows cannot leave the player on the boot screen.
      const double now = GetWorld().GetTime().unscaledTime;
      if (_menuSince < 0) _menuSince = now;
      if (now - _menuSince > kLongestHomeWait) return true;
      std::vector<mb::GameObject*> roots;
      GetWorld().RootObjects(roots);
      for (const mb::GameObject* root : roots)
        if (StartScreenShown(*root)) return true;
      return false;
    }
    default:
      return true;
  }
}

// After the routines (the home screen's delayed show) and before the frame is drawn: the frame that
// first shows the home screen is the first without the cover.
void UIBootingController::LateUpdate() {
  if (!_covering || !GameScreenShown()) return;
  _covering = false;
  HideCanvas();
  GetWorld().Destroy(&GetGameObject());
}

void UIBootingController::StartLoad() {
  auto op = GetWorld().Scenes().LoadSceneAsync(sceneName, mb::LoadSceneMode::Single);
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
  _loadOperations.push_back(std::move(op));
  // The replaced scene takes everything but this screen, which covers the game until it shows.
  GetWorld().SurviveSceneLoads(GetGameObject());
  _covering = true;
}

}  // namespace mallowby
