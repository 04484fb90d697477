// Pending notifications in a JSON file.
#include "game/platform/NotificationScheduler.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "game/platform/AtomicFile.h"

namespace mallowby {

namespace {

// One override shared by all schedulers; an empty function means none is set.
NotificationScheduler::Clock& TestClock() {
  static NotificationScheduler::Clock clock;
  return clock;
}

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A handful of reminders and channels; anything larger is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;

// The keys must match those ChannelFrom reads: it demands each one, so a key added to both makes
// files written before the change unreadable as a whole.
nlohmann::json ToJson(const NotificationChannel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", c.importance},
          {"showBadge", c.showBadge},
          {"enableLights", c.enableLights},
          {"enableVibration", c.enableVibration},
          {"canBypassDnd", c.canBypassDnd},
          {"vibrationPattern", c.vibrationPattern}};
}

nlohmann::json ToJson(const ScheduledNotification& n) {
  return {{"title", n.title},       {"text", n.text},     {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon},
          {"fireTime", n.fireTime}, {"number", n.number}, {"channel", n.channel}};
}

// Throws nlohmann's errors on a wrong shape; the caller treats the file as unreadable.
NotificationChannel ChannelFrom(const nlohmann::json& j) {
  NotificationChannel c;
  c.id = j.at("id").get<std::string>();
  c.name = j.at("name").get<std::string>();
  c.description = j.at("description").get<std::string>();
  c.importance = j.at("importance").get<std::string>();
  c.showBadge = j.at("showBadge").get<bool>();
  c.enableLights = j.at("enableLights").get<bool>();
  c.enableVibration = j.at("enableVibration").get<bool>();
  c.canBypassDnd = j.at("canBypassDnd").get<bool>();
  c.vibrationPattern = j.at("vibrationPattern").get<std::vector<std::int64_t>>();
  return c;
}

// Every key is required. One missing or mistyped field throws, and Load() then drops the whole
// file's content, not just this entry.
ScheduledNotification NotificationFrom(const nlohmann::json& j) {
  ScheduledNotification n;
  n.title = j.at("title").get<std::string>();
  n.text = j.at("text").get<std::string>();
  n.smallIcon = j.at("smallIcon").get<std::string>();
  n.largeIcon = j.at("largeIcon").get<std::string>();
  n.fireTime = j.at("fireTime").get<std::int64_t>();
  n.number = j.at("number").get<int>();
  n.channel = j.at("channel").get<std::string>();
  return n;
}

}  // namespace

void SetNotificationClockForTesting(NotificationScheduler::Clock clock) { TestClock() = std::move(clock); }

// Reminders that fell due while the game was not running load as pending and come out of the first
// TakeDue().
NotificationScheduler::NotificationScheduler(std::string path, Clock clock)
    : _path(std::move(path)), _clock(std::move(clock)) {
  Load();
}

// The constructor's clock wins, then the test clock, then the system's. The choice is made on each
// call, so a test clock set later also reaches schedulers that already exist. The result is
// compared with fireTime, so both must use the same unit: seconds since the Unix epoch with the
// system clock.
std::int64_t NotificationScheduler::Now() const {
  if (_clock) return _clock();
  if (const Clock& test = TestClock()) return test();
  return SystemSeconds();
}

// Channels stay registered. Storing the empty list keeps the cancelled reminders from returning at
// the next start.
void NotificationScheduler::CancelAll() {
  _pending.clear();
  _displayed.clear();
  Store();
}

// An id appears once in the list: registering it again replaces the entry in place and keeps its
// position.
void NotificationScheduler::RegisterChannel(const NotificationChannel& channel) {
  auto it = std::find_if(_channels.begin(), _channels.end(), [&](const auto& c) { return c.id == channel.id; });
  if (it != _channels.end())
    *it = channel;
  else
    _channels.push_back(channel);
  Store();
}

// Duplicates are not merged, so the same reminder scheduled twice is handed out twice. A fireTime
// already past is accepted and is due at the next TakeDue().
void NotificationScheduler::Schedule(const ScheduledNotification& notification) {
  _pending.push_back(notification);
  Store();
}

// Moves the due reminders out of _pending and returns them earliest first. With fire times 30, 10,
// 50, 20 and a clock at 30, the partition gives 30, 10, 20 | 50; the caller gets 10, 20, 30 and 50
// stays pending. A reminder is due in the very second of its fireTime.
std::vector<ScheduledNotification> NotificationScheduler::TakeDue() {
  std::vector<ScheduledNotification> due;
  if (_pending.empty()) return due;
  const std::int64_t now = Now();
  const auto isDue = [now](const ScheduledNotification& n) { return n.fireTime <= now; };
  // Asked every frame: nothing due is the common answer, and it must not allocate (the partition
  // below may take a scratch buffer).
  if (std::none_of(_pending.begin(), _pending.end(), isDue)) return due;
  auto firstKept = std::stable_partition(_pending.begin(), _pending.end(), isDue);
  due.assign(_pending.begin(), firstKept);
  _pending.erase(_pending.begin(), firstKept);
  // The partition kept the order of scheduling, and the stable sort keeps it among equal fire
  // times.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.fireTime < b.fireTime; });
  _displayed.insert(_displayed.end(), due.begin(), due.end());
  // Written before the caller gets the list, so that once the write succeeds a restart does not
  // hand the same reminders out again. _displayed is not part of the file.
  Store();
  return due;
}

// An empty path means the scheduler lives in memory only; Store() makes the same check.
void NotificationScheduler::Load() {
  if (_path.empty()) return;
  std::string text;
  std::string error;
  const ReadStatus status = ReadWholeFile(_path, kMaxFileBytes, text, error);
  if (status == ReadStatus::Missing) return;
  // Not fatal: the scheduler starts empty, and the next change tries to write a new file in this
  // one's place.
  if (status != ReadStatus::Ok) {
    mb::Log::Warning("[Reminder] Unable to read " + _path + " (" + error + "); no reminder is pending");
    return;
  }
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    // Filled aside and moved in only when both lists are complete: if the third reminder is
    // malformed, the two before it and the channels are dropped too, rather than leaving half a
    // state.
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> pending;
    for (const auto& c : j.at("channels")) channels.push_back(ChannelFrom(c));
    for (const auto& n : j.at("pending")) pending.push_back(NotificationFrom(n));
    _channels = std::move(channels);
    _pending = std::move(pending);
  } catch (const nlohmann::json::exception&) {
    mb::Log::Warning("[Reminder] The reminders file " + _path + " is damaged; no reminder is pending");
  }
}

// Rewrites the whole file from memory on every change, so each method that alters _channels or
// _pending must end with this call.
void NotificationScheduler::Store() {
  if (_path.empty()) return;
  // Starting from array() writes an empty list as [], where a default json value would be written
  // as null.
  nlohmann::json channels = nlohmann::json::array();
  for (const auto& c : _channels) channels.push_back(ToJson(c));
  nlohmann::json pending = nlohmann::json::array();
  for (const auto& n : _pending) pending.push_back(ToJson(n));
  const nlohmann::json j = {{"channels", channels}, {"pending", pending}};
  std::string error;
  // The scheduler carries on from memory; the next change tries the file again.
  if (!WriteFileAtomically(_path, j.dump(2) + "\n", "", error))
    mb::Log::Warning("[Reminder] Unable to write " + _path + ": " + error);
}

}  // namespace mallowby
