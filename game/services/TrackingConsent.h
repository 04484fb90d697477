// The two places where a build for a platform with a tracking-consent prompt would ask for it. This
// platform has none: each writes the platform's notice, and the first run of the installation is
// remembered under the stored flag "RequestedATE".
#pragma once

namespace mallowby {

class TrackingConsent {
 public:
  // At every start-up.
  static void Request();
  // At the first run start of the installation (while "RequestedATE" is 0): stores 1 under
  // "RequestedATE", then writes the notice.
  static void ActivateAdvertiserTracking();
};

}  // namespace mallowby
