// The outside services of the process as the game manager starts and drives them: install
// attribution, the tracking consent and the reminder notification. Lives in "Manager" beside the
// game manager and provides StartupServices to its world while it lives. Each frame it delivers the
// social SDK's answers and reports a reminder that has come due.
#pragma once

#include <memory>
#include <optional>

#include "game/base/Singleton.h"
#include "game/core/StartupServices.h"
#include "game/platform/NotificationScheduler.h"
#include "game/platform/SocialSdk.h"
#include "game/services/ReminderScheduler.h"
#include "game/services/SocialSdkInitializer.h"

namespace mallowby {

class ServicesManager final : public Singleton<ServicesManager, StartupServices> {
 public:
  void Awake() override;
  void Update() override;

  void InitializeAttribution() override;
  void RequestTrackingConsent() override;
  void ActivateAdvertiserTracking() override;
  void RescheduleReminder() override;

  // Null before this object woke (and on an unregistered duplicate).
  SocialSdk* Sdk() { return _sdk.get(); }
  NotificationScheduler* Notifications() { return _notifications.get(); }

 private:
  std::unique_ptr<SocialSdk> _sdk;
  std::optional<SocialSdkInitializer> _socialInit;
  std::unique_ptr<NotificationScheduler> _notifications;
  std::optional<ReminderScheduler> _reminders;
};

// The "Allow" control of a tracking prompt, free for a button to bind.
class IDFA final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<IDFA>& t);
  void Allow();
};

}  // namespace mallowby
