// The reminder notification: every start cancels the pending one and schedules a new one, so the
// reminder fires a fixed time after the last start. No scheduler is linked yet; this logs the plan.
#pragma once

#include <string>

namespace mallowby {

class ReminderScheduler {
 public:
  // Texts and delay from the remote settings ("localpush_title", "localpush_body", "localpush_timer").
  static void Reschedule();
};

}  // namespace mallowby
