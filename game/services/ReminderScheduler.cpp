// The reminder notification over the notification scheduler.
#include "game/services/ReminderScheduler.h"

#include "engine/core/Log.h"
#include "game/persistence/RemoteSettings.h"
#include "game/platform/DesktopNotifier.h"
#include "game/platform/NotificationScheduler.h"

namespace mallowby {

// _lastNotifier is null until ReportDue has shown a reminder; before that there is nothing
// displayed to close and only the schedule is cancelled.
void ReminderScheduler::AllClear() {
  _scheduler.CancelAll();
  if (_lastNotifier) _lastNotifier->CloseAll();
}

void ReminderScheduler::RegisterChannel(const std::string& channelId, const std::string& title,
                                        const std::string& description) {
  NotificationChannel channel;
  channel.id = channelId;
  channel.name = title;
  channel.description = description;
  _scheduler.RegisterChannel(channel);
}

void ReminderScheduler::SetAndroidNotification(const std::string& title, const std::string& message, int badgeCount,
                                               int elapsedTime, const std::string& channelId) {
  ScheduledNotification n;
  n.title = title;
  n.text = message;
  n.smallIcon = "icon_small";
  n.largeIcon = "icon_large";
  // elapsedTime counts seconds from the scheduler's own clock: 172800 is 48 × 3600, so the
  // reminder falls due two days ahead.
  n.fireTime = _scheduler.Now() + elapsedTime;
  n.number = badgeCount;
  n.channel = channelId;
  _scheduler.Schedule(n);
}

void ReminderScheduler::Reschedule() {
  // Clearing comes first: done after scheduling it would cancel the new reminder as well, and
  // without it repeated calls would pile up reminders.
  AllClear();
  // The same id goes to the channel and to the reminder below, so the two must change together.
  RegisterChannel(kChannelId, "All", "A local notification");
  RemoteConfigClient& remote = RemoteSettings::Client();
  const std::string title = remote.GetString("localpush_title", "Mallowby");
  const std::string body = remote.GetString("localpush_body", "I can't wait to play with you!");
  const int seconds = remote.GetInt("localpush_timer", 172800);
  SetAndroidNotification(title, body, 1, seconds, kChannelId);
  mb::Log::Info("[Reminder] Cancel pending reminders; schedule \"" + title + "\" / \"" + body + "\" on " + kChannelId +
                " in " + std::to_string(seconds) + " s");
}

void ReminderScheduler::ReportDue(DesktopNotifier* notifier) {
  for (const ScheduledNotification& n : _scheduler.TakeDue()) {
    // Without a notifier this is false and the reminder is still logged.
    const bool shown = notifier && notifier->Show(n.title, n.text);
    // Kept so that AllClear can close what was displayed. The pointer is not owned and must stay
    // valid until the last AllClear; a failed show leaves the earlier one in place.
    if (shown) _lastNotifier = notifier;
    mb::Log::Info("[Reminder] Due: \"" + n.title + "\" / \"" + n.text + "\"" +
                  (shown ? " (shown on the desktop)" : " (no desktop notification service)"));
  }
}

}  // namespace mallowby
