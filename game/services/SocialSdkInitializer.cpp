// Install attribution stand-in.
#include "game/services/SocialSdkInitializer.h"

#include "engine/core/Log.h"

namespace mallowby {

// Logs the set-up once per object but the app activation on every call, so a second call writes
// only the activation line.
void SocialSdkInitializer::Initialize() {
  if (_initialized) {
    OnInitialized();
    return;
  }
  mb::Log::Info("[Attribution] Initialise the social SDK");
  _initialized = true;
  OnInitialized();
}

void SocialSdkInitializer::OnInitialized() { mb::Log::Info("[Attribution] Report the app activation"); }

}  // namespace mallowby
