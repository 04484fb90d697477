// Start-up duties and the save on pause, resume and quit.
#include "game/core/GameManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/core/Analytics.h"
#include "game/core/StartupServices.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

void GameManager::Describe(mb::TypeBuilder<GameManager>& t) {
  t.Field("systemTemplates", &GameManager::systemTemplates);
  t.Field("isAd", &GameManager::isAd);
  t.Field("isNum", &GameManager::isNum);
}

namespace {
// The blob's shape, its model's wobble and the camera moves run at once on a crowded course.
constexpr size_t kTweenCapacity = 200;
constexpr size_t kSequenceCapacity = 312;
}  // namespace

void GameManager::Start() {
  mb::World& world = GetWorld();
  // Native-memory leak detection is the sanitizer build's business here, not a runtime switch.
  world.GetTime().targetFrameRate = world.App().refreshRate;
  if (auto* services = world.Get<StartupServices>())
    services->InitializeAttribution();
  else
    mb::Log::Warning("[GameManager] No ServicesManager: attribution, tracking consent and the reminder stay off");
  world.SurviveSceneLoads(GetGameObject());
  if (auto* tweens = world.Get<mb::TweenManager>()) tweens->SetCapacity(kTweenCapacity, kSequenceCapacity);
  RequestATT();
  for (const mb::Prefab& t : systemTemplates) {
    if (!t) continue;
    if (mb::GameObject* g = world.Instantiate(t)) _instancedSystemObjects.emplace_back(g);
  }
  InitLocalPush();
  if (auto* log = world.Get<Analytics>()) log->ABTest(RemoteSettings::Client().GetString("test_variant_name", ""));
}

void GameManager::RequestATT() {
  if (auto* services = GetWorld().Get<StartupServices>()) services->RequestTrackingConsent();
}
void GameManager::InitLocalPush() {
  if (auto* services = GetWorld().Get<StartupServices>()) services->RescheduleReminder();
}
void GameManager::ActivateAdvertiserTracking() {
  if (auto* services = GetWorld().Get<StartupServices>()) services->ActivateAdvertiserTracking();
}

// Runs on both transitions, whatever the argument: the file is written when the app goes to the
// background and again when it comes back.
void GameManager::OnApplicationPause(bool /*paused*/) { SaveData::Save(); }

void GameManager::OnApplicationQuit() { SaveData::Save(); }

void GameManager::OnDestroy() {
  Singleton::OnDestroy();
  for (auto& obj : _instancedSystemObjects)
    if (obj) GetWorld().Destroy(obj.Get());
  _instancedSystemObjects.clear();
}

}  // namespace mallowby
