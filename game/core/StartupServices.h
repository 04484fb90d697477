// The outside services the game manager starts and drives: install attribution, the tracking
// consent, the reminder notification. Implemented by the services' manager, which provides it to its
// world while it lives.
#pragma once

namespace mallowby {

class StartupServices {
 public:
  // Initialises the attribution SDK (once per process) and reports the app activation.
  virtual void InitializeAttribution() = 0;
  virtual void RequestTrackingConsent() = 0;
  // Enables advertiser tracking and stores the flag that it was asked.
  virtual void ActivateAdvertiserTracking() = 0;
  // Cancels the pending reminder and schedules a new one.
  virtual void RescheduleReminder() = 0;

 protected:
  ~StartupServices() = default;
};

}  // namespace mallowby
