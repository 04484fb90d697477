// The reminder notification: every launch cancels what the game has scheduled or shown and schedules
// one reminder a fixed time ahead, so it only shows when the player has not come back before then.
// A reminder that comes due while the game runs is logged and, where the desktop has a notification
// service, shown through it.
#pragma once

#include <string>

namespace mallowby {

class DesktopNotifier;
class NotificationScheduler;

class ReminderScheduler {
 public:
  static constexpr const char* kChannelId = "channel_id";

  explicit ReminderScheduler(NotificationScheduler& scheduler) : _scheduler(scheduler) {}

  // Cancels every scheduled notification of the game, then every displayed one.
  void AllClear();
  // A channel with the game's fixed properties: high importance; badge, lights, vibration and
  // bypassing do-not-disturb off; no vibration pattern.
  void RegisterChannel(const std::string& channelId, const std::string& title, const std::string& description);
  // One notification at now + `elapsedTime` seconds with the icons "icon_small" and "icon_large".
  void SetAndroidNotification(const std::string& title, const std::string& message, int badgeCount, int elapsedTime,
                              const std::string& channelId);
  void AddSchedule(const std::string& title, const std::string& message, int badgeCount, int elapsedTime,
                   const std::string& channelId) {
    SetAndroidNotification(title, message, badgeCount, elapsedTime, channelId);
  }

  // The launch's steps: clear, register the channel, schedule the reminder with the remote
  // "localpush_title", "localpush_body" and "localpush_timer".
  void Reschedule();
  // Reports the reminders that have come due (one log line each); `notifier` may be null.
  void ReportDue(DesktopNotifier* notifier);

 private:
  NotificationScheduler& _scheduler;
  DesktopNotifier* _lastNotifier = nullptr;
};

}  // namespace mallowby
