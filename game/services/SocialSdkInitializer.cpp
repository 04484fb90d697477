// Install attribution over the social SDK.
#include "game/services/SocialSdkInitializer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/platform/SocialSdk.h"

namespace mallowby {

void SocialSdkInitializer::Initialize() {
  if (_sdk.IsInitialized()) {
    InitCallback();
    return;
  }
  mb::Log::Info("[Attribution] Initialise the social SDK");
  _sdk.Init([this] { InitCallback(); }, [this](bool isGameShown) { OnHideGame(isGameShown); });
}

// No retry: attribution stays off for the rest of the process, and the game is not affected.
void SocialSdkInitializer::InitCallback() {
  if (_sdk.IsInitialized()) {
    mb::Log::Info("[Attribution] Report the app activation");
    _sdk.ActivateApp();
  } else {
    mb::Log::Warning("[Attribution] Failed to initialise the social SDK");
  }
}

void SocialSdkInitializer::OnHideGame(bool isGameShown) { _time.timeScale = isGameShown ? 1.0f : 0.0f; }

}  // namespace mallowby
