// Tracking consent on a platform without a consent prompt.
#include "game/services/TrackingConsent.h"

#include "engine/core/Log.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

// Logs both requests. Activation also stores its flag through SaveData, while Request stores
// nothing, so the flag says nothing about consent.
void TrackingConsent::Request() { mb::Log::Info("[Tracking] Request tracking consent"); }

void TrackingConsent::ActivateAdvertiserTracking() {
  SaveData::SetInt("RequestedATE", 1);
  mb::Log::Info("[Tracking] Activate advertiser tracking");
}

}  // namespace mallowby
