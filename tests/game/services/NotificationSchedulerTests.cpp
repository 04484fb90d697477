// The pending reminders kept in the data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "game/platform/NotificationScheduler.h"
#include "tests/support/TempDir.h"

namespace {

using mallowby::NotificationScheduler;
using mallowby::ScheduledNotification;

// Runs a NotificationScheduler by itself, with a clock the test supplies and a file in a temporary
// directory, to pin down persistence and the due list. Building a second scheduler over the same
// path stands for a restart, so what it reports can only have come from the file. Reminders are
// filled in by one helper and differ just in fire time, which the tests then use to tell them
// apart.
ScheduledNotification Reminder(std::int64_t fireTime) {
  ScheduledNotification n;
  n.title = "Mallowby";
  n.text = "Come back";
  n.smallIcon = "icon_small";
  n.largeIcon = "icon_large";
  n.fireTime = fireTime;
  n.number = 1;
  n.channel = "channel_id";
  return n;
}

TEST(NotificationScheduler, PendingRemindersAndChannelsSurviveARestart) {
  mbtest::TempDir dir;
  const std::string file = dir.File(NotificationScheduler::kFileName);
  {
    NotificationScheduler first(file, [] { return std::int64_t{1000}; });
    mallowby::NotificationChannel channel;
    channel.id = "channel_id";
    channel.name = "All";
    channel.description = "A local notification";
    first.RegisterChannel(channel);
    // Fires 60 seconds after the fixed clock's 1000, so it is still pending when the second
    // scheduler reads the file.
    first.Schedule(Reminder(1060));
  }
  NotificationScheduler second(file, [] { return std::int64_t{1000}; });
  ASSERT_EQ(second.Pending().size(), 1u);
  const ScheduledNotification& n = second.Pending()[0];
  EXPECT_EQ(n.title, "Mallowby");
  EXPECT_EQ(n.text, "Come back");
  EXPECT_EQ(n.smallIcon, "icon_small");
  EXPECT_EQ(n.largeIcon, "icon_large");
  EXPECT_EQ(n.fireTime, 1060);
  EXPECT_EQ(n.number, 1);
  EXPECT_EQ(n.channel, "channel_id");
  ASSERT_EQ(second.Channels().size(), 1u);
  EXPECT_EQ(second.Channels()[0].description, "A local notification");
  // The test never sets an importance, so this is the channel's default, carried through the file.
  EXPECT_EQ(second.Channels()[0].importance, "high");
}

TEST(NotificationScheduler, ATornFileGivesOneLogLineAndAnEmptyListThenIsReplaced) {
  mbtest::TempDir dir;
  const std::string file = dir.File(NotificationScheduler::kFileName);
  {
    // A temporary scheduler: it is gone at the end of the statement, before the file is cut in
    // half.
    NotificationScheduler(file, [] { return std::int64_t{0}; }).Schedule(Reminder(60));
  }
  const auto size = std::filesystem::file_size(file);
  std::filesystem::resize_file(file, size / 2);

  mb::MemorySink log;
  mb::ScopedLogSink sink(log);
  NotificationScheduler torn(file, [] { return std::int64_t{0}; });
  EXPECT_TRUE(torn.Pending().empty());
  EXPECT_EQ(log.CountContaining("[Reminder]"), 1u);

  torn.Schedule(Reminder(120));
  NotificationScheduler again(file, [] { return std::int64_t{0}; });
  ASSERT_EQ(again.Pending().size(), 1u);
  EXPECT_EQ(again.Pending()[0].fireTime, 120);
  // Still the one line from the torn read: `again` loaded the rewritten file without a complaint,
  // and the 60 reminder did not come back.
  EXPECT_EQ(log.CountContaining("[Reminder]"), 1u);
}

TEST(NotificationScheduler, DueRemindersLeaveThePendingListOnceInFireOrder) {
  std::int64_t now = 0;
  // The clock captures `now` by reference, so each assignment below moves the scheduler's time.
  NotificationScheduler s("", [&] { return now; });
  s.Schedule(Reminder(90));
  s.Schedule(Reminder(30));
  s.Schedule(Reminder(200));
  // One second before the earliest reminder; at 90 both 30 and 90 are due, as a fire time equal to
  // now counts.
  now = 29;
  EXPECT_TRUE(s.TakeDue().empty());
  now = 90;
  const auto due = s.TakeDue();
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].fireTime, 30);
  EXPECT_EQ(due[1].fireTime, 90);
  EXPECT_TRUE(s.TakeDue().empty());
  ASSERT_EQ(s.Pending().size(), 1u);
  EXPECT_EQ(s.Displayed().size(), 2u);
  s.CancelAll();
  EXPECT_TRUE(s.Pending().empty());
  EXPECT_TRUE(s.Displayed().empty());
}

}  // namespace
