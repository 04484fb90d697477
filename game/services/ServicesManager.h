// The outside services of the process as the game manager starts and drives them: install
// attribution, the tracking consent and the reminder notification. Lives in "Manager" beside the
// game manager and provides StartupServices to its world while it lives.
#pragma once

#include "game/base/Singleton.h"
#include "game/core/StartupServices.h"
#include "game/services/SocialSdkInitializer.h"

namespace mallowby {

class ServicesManager final : public Singleton<ServicesManager, StartupServices> {
 public:
  void InitializeAttribution() override;
  void RequestTrackingConsent() override;
  void ActivateAdvertiserTracking() override;
  void RescheduleReminder() override;

 private:
  SocialSdkInitializer _socialInit;
};

}  // namespace mallowby
