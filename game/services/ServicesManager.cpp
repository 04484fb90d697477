// The outside services, started by the game manager.
#include "game/services/ServicesManager.h"

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "game/platform/DesktopNotifier.h"
#include "game/services/TrackingConsent.h"

namespace mallowby {

namespace {
std::string InDataDirectory(const mb::World& world, const char* file) {
  // An empty directory gives an empty path; joining it anyway would give "/" and the file name, a
  // path at the root of the file system.
  const std::string& dir = world.App().dataDirectory;
  return dir.empty() ? std::string() : dir + "/" + file;
}
}  // namespace

void ServicesManager::Awake() {
  Singleton::Awake();
  // A duplicate stops here with its members empty, which is why the methods below test them before
  // use.
  if (Instance() != this) return;
  mb::World& world = GetWorld();
  _sdk = std::make_unique<SocialSdk>(InDataDirectory(world, SocialSdk::kActivationLogFile));
  // The initializer keeps a reference to the SDK, as the reminders do to the scheduler, so each
  // referenced object is created first.
  _socialInit.emplace(*_sdk, world.GetTime());
  _notifications = std::make_unique<NotificationScheduler>(InDataDirectory(world, NotificationScheduler::kFileName));
  _reminders.emplace(*_notifications);
}

void ServicesManager::Update() {
  // Awake fills all four members together, so this one test covers _reminders too.
  if (!_sdk) return;
  _sdk->Poll();
  _reminders->ReportDue(GetWorld().Get<DesktopNotifier>());
}

void ServicesManager::InitializeAttribution() {
  if (_socialInit) _socialInit->Initialize();
}
void ServicesManager::RequestTrackingConsent() { TrackingConsent::Request(); }
void ServicesManager::ActivateAdvertiserTracking() { TrackingConsent::ActivateAdvertiserTracking(); }
void ServicesManager::RescheduleReminder() {
  if (_reminders) _reminders->Reschedule();
}

void IDFA::Describe(mb::TypeBuilder<IDFA>& t) { t.Method("Allow", &IDFA::Allow); }
void IDFA::Allow() { mb::Log::Info("IDFA.request"); }

}  // namespace mallowby
