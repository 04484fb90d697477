// Reminder notification stand-in.
#include "game/services/ReminderScheduler.h"

#include "engine/core/Log.h"
#include "game/persistence/RemoteSettings.h"

namespace mallowby {

// Reads the reminder's title, body and delay from the shared remote settings client at the time of
// the call and logs one line with the plan.
void ReminderScheduler::Reschedule() {
  RemoteConfigClient& remote = RemoteSettings::Client();
  const std::string title = remote.GetString("localpush_title", "Mallowby");
  const std::string body = remote.GetString("localpush_body", "I can't wait to play with you!");
  // 172800 s is 48 hours; it applies when the key is missing or its value is not an int.
  const int seconds = remote.GetInt("localpush_timer", 172800);
  mb::Log::Info("[Reminder] Cancel pending reminders; schedule \"" + title + "\" / \"" + body + "\" on channel_id in " +
                std::to_string(seconds) + " s");
}

}  // namespace mallowby
