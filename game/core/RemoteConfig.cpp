// The boot scene's remote-settings fetch.
#include "game/core/RemoteConfig.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/core/BootScreen.h"
#include "game/core/GameSetup.h"
#include "game/persistence/RemoteSettings.h"

namespace mallowby {

// Starts or joins the session's single settings fetch, drives it frame by frame, and hands the
// boot on to the load. Delivery has two routes into ApplyRemoteSettings: the fetch callback, and
// the check in Update for a client that had already completed. The _applied flag makes whichever
// comes second a no-op, so the boot screen is told to load at most once by this component.
void RemoteConfig::Awake() { InitRemoteSettings(); }

void RemoteConfig::InitRemoteSettings() {
  RemoteConfigClient& client = RemoteSettings::Client();
  if (client.Completed()) return;  // fetched earlier in this session: Update applies it at once
  // The fetch can finish after this component is gone, so the callback holds a Ref and tests it
  // instead of capturing a bare this.
  mb::Ref<RemoteConfig> self(this);
  client.Fetch(RemoteSettings::WithDocumentCheck(GameSetup::RemoteOptions(), GetWorld().Assets()),
               [self](ConfigOrigin origin) {
                 if (RemoteConfig* rc = self.Get()) rc->ApplyRemoteSettings(origin);
               });
}

void RemoteConfig::Update() {
  RemoteConfigClient& client = RemoteSettings::Client();
  // Polling comes before the Completed test, so a fetch that finishes during this poll is applied
  // in the same frame.
  client.Poll(GetWorld().Scenes().BlockingLoads());
  // A second boot in one session finds the fetch already delivered.
  if (!_applied && client.Completed()) ApplyRemoteSettings(client.Origin());
}

void RemoteConfig::ApplyRemoteSettings(ConfigOrigin origin) {
  if (_applied) return;
  _applied = true;
  const std::string testKey = RemoteSettings::Client().GetString("TestKey", "");
  switch (origin) {
    case ConfigOrigin::Remote: mb::Log::Info("Remote : " + testKey); break;
    case ConfigOrigin::Cached: mb::Log::Info("Cached : " + testKey); break;
    case ConfigOrigin::Default: mb::Log::Info("Default : " + testKey); break;
  }
  if (auto* boot = GetGameObject().GetComponent<BootScreen>())
    boot->StartLoad();
  else
    mb::Log::Error("[RemoteConfig] No boot screen on \"" + GetGameObject().Name() + "\"; the boot stops here");
}

}  // namespace mallowby
