// The local-notification scheduler of this build: notification channels and pending notifications
// kept in a small JSON file of the data directory (written atomically at every change), so that what
// is scheduled survives the process. The owner asks for the due ones (TakeDue) while the game runs.
//
// Times are wall-clock seconds since the epoch from the scheduler's clock, which tests replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mallowby {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  std::string importance = "high";
  bool showBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  bool canBypassDnd = false;
  std::vector<std::int64_t> vibrationPattern;  // none
};

struct ScheduledNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::int64_t fireTime = 0;
  int number = 0;
  std::string channel;
};

class NotificationScheduler {
 public:
  using Clock = std::function<std::int64_t()>;

  // Loads `path` (empty: kept in memory only). A missing file is an empty scheduler; an unreadable or
  // torn one gives one log line and an empty scheduler, and is replaced at the next change.
  // `clock` empty: the process clock (SetNotificationClockForTesting, else the system clock).
  explicit NotificationScheduler(std::string path, Clock clock = {});

  std::int64_t Now() const;
  // Cancels every scheduled notification, then withdraws every displayed one.
  void CancelAll();
  // Registers or replaces the channel of that id.
  void RegisterChannel(const NotificationChannel& channel);
  void Schedule(const ScheduledNotification& notification);
  // The pending notifications whose fire time has come, earliest first; they leave the pending list
  // and count as displayed.
  std::vector<ScheduledNotification> TakeDue();

  const std::vector<ScheduledNotification>& Pending() const { return _pending; }
  const std::vector<ScheduledNotification>& Displayed() const { return _displayed; }
  const std::vector<NotificationChannel>& Channels() const { return _channels; }

  static constexpr const char* kFileName = "reminders.json";

 private:
  void Load();
  void Store();

  std::string _path;
  Clock _clock;
  std::vector<NotificationChannel> _channels;
  std::vector<ScheduledNotification> _pending;
  std::vector<ScheduledNotification> _displayed;
};

// Tests: the clock of every scheduler built without one (empty: the system clock again).
void SetNotificationClockForTesting(NotificationScheduler::Clock clock);

}  // namespace mallowby
