// The outside services, started by the game manager.
#include "game/services/ServicesManager.h"

#include "game/services/ReminderScheduler.h"
#include "game/services/TrackingConsent.h"

namespace mallowby {

// Forwards each start-up request to the helper that carries it out. Only attribution goes through
// a member object, because its initializer remembers whether it has already run.
void ServicesManager::InitializeAttribution() { _socialInit.Initialize(); }
void ServicesManager::RequestTrackingConsent() { TrackingConsent::Request(); }
void ServicesManager::ActivateAdvertiserTracking() { TrackingConsent::ActivateAdvertiserTracking(); }
void ServicesManager::RescheduleReminder() { ReminderScheduler::Reschedule(); }

}  // namespace mallowby
