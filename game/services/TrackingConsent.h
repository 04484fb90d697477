// The tracking-consent request and the advertiser-tracking flag. No platform prompt exists on the
// desktop and in the browser; the calls log what they would do and keep the stored flag.
#pragma once

namespace mallowby {

class TrackingConsent {
 public:
  // Asks the platform for tracking consent (a prompt on the phone platforms that have one).
  static void Request();
  // Enables advertiser tracking for attribution and stores 1 under "RequestedATE".
  static void ActivateAdvertiserTracking();
};

}  // namespace mallowby
