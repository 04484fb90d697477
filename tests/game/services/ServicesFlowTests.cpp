// Attribution, tracking consent and the reminder as launches of the whole game meet them: each
// GameWorld over the same data directory is one launch of the installation.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/World.h"
#include "game/core/PlayManager.h"
#include "game/persistence/SaveData.h"
#include "game/platform/NotificationScheduler.h"
#include "game/platform/SocialSdk.h"
#include "game/services/ServicesManager.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::NotificationScheduler;
using mallowby::ServicesManager;
using mbtest::GameWorld;
using mbtest::TempDir;

// Boots the whole game and checks its service layer through three traces: the scheduler's lists,
// the log, and what stays in the data directory. A test that needs a second launch ends one
// GameWorld and builds another over the same TempDir; saved data carries over while each world's
// log starts empty. Reminder tests replace the notification clock before the world is built,
// because booting already schedules the reminder. Taps at the point below start a run from the
// menu.
constexpr mb::Vec2 kOutside{540, 700};
constexpr std::int64_t kDay = 24 * 60 * 60;

// The reminders' wall clock for the test, restored to the system's at the end.
class ReminderClock {
 public:
  // The installed function captures `this` and reads _now on each call, so Set takes effect at
  // once. It also ties the clock to this object's address, which is why copying is deleted.
  explicit ReminderClock(std::int64_t start) : _now(start) {
    mallowby::SetNotificationClockForTesting([this] { return _now; });
  }
  // Must run before _now goes away, since the installed function refers to it. Declaring the clock
  // ahead of the GameWorld makes it outlive the world that reads it.
  ~ReminderClock() { mallowby::SetNotificationClockForTesting({}); }
  ReminderClock(const ReminderClock&) = delete;
  ReminderClock& operator=(const ReminderClock&) = delete;
  void Set(std::int64_t now) { _now = now; }

 private:
  std::int64_t _now;
};

// Looks the manager up on each call instead of keeping a pointer, so after a second GameWorld
// starts the tests read that launch's scheduler.
const NotificationScheduler& Notifications() {
  ServicesManager* services = ServicesManager::Instance();
  EXPECT_NE(services, nullptr);
  return *services->Notifications();
}

TEST(Reminder, TwoLaunchesWithinTwoDaysLeaveOnlyTheSecondLaunchsReminder) {
  TempDir dir;
  const std::int64_t t0 = 1'700'000'000;
  ReminderClock clock(t0);
  {
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    ASSERT_EQ(Notifications().Pending().size(), 1u);
    const auto& n = Notifications().Pending()[0];
    EXPECT_EQ(n.title, "Mallowby");
    EXPECT_EQ(n.text, "I can't wait to play with you!");
    EXPECT_EQ(n.smallIcon, "icon_small");
    EXPECT_EQ(n.largeIcon, "icon_large");
    // Two days from the launch: 1,700,000,000 + 172,800 = 1,700,172,800.
    EXPECT_EQ(n.fireTime, t0 + 2 * kDay);
    EXPECT_EQ(n.number, 1);
    EXPECT_EQ(n.channel, "channel_id");
    ASSERT_EQ(Notifications().Channels().size(), 1u);
    const auto& c = Notifications().Channels()[0];
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "All");
    EXPECT_EQ(c.description, "A local notification");
    EXPECT_EQ(c.importance, "high");
    EXPECT_FALSE(c.showBadge || c.enableLights || c.enableVibration || c.canBypassDnd);
    EXPECT_TRUE(c.vibrationPattern.empty());
  }
  // One day on, the first launch's reminder still has a day to run. The second boot must replace
  // it: the single pending entry fires at t0 + 1 day + 2 days, not at t0 + 2 days.
  clock.Set(t0 + kDay);
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  // Gives the game frames in which it could report a due reminder, so the zero count below means
  // something.
  game.StepFrames(10);
  ASSERT_EQ(Notifications().Pending().size(), 1u);
  EXPECT_EQ(Notifications().Pending()[0].fireTime, t0 + 3 * kDay);
  EXPECT_EQ(game.Log().CountContaining("[Reminder] Due"), 0u);
  // What the next launch (or the platform) finds in the data directory.
  EXPECT_EQ(NotificationScheduler(dir.File(NotificationScheduler::kFileName)).Pending().size(), 1u);
}

TEST(Reminder, ARemoteTimerOfAMinuteComesDueAfterAMinuteAndIsReportedOnce) {
  TempDir dir;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // GameWorld below reads it.
  std::ofstream(dir.File("remote.json")) << R"({"localpush_timer": 60, "localpush_title": "Hey"})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = dir.File("remote.json");
  const std::int64_t t0 = 1'700'000'000;
  ReminderClock clock(t0);
  GameWorld game(dir.Str(), options);
  ASSERT_TRUE(game.BootToMenu());
  ASSERT_EQ(Notifications().Pending().size(), 1u);
  EXPECT_EQ(Notifications().Pending()[0].fireTime, t0 + 60);

  // Tries both sides of the boundary: nothing at 59 seconds, due at exactly 60.
  clock.Set(t0 + 59);
  game.StepFrames(5);
  EXPECT_EQ(game.Log().CountContaining("[Reminder] Due"), 0u);
  clock.Set(t0 + 60);
  game.StepFrames(5);
  // Far past the fire time, to show that the reminder already taken is not reported again. The
  // title in the log line comes from the remote file.
  clock.Set(t0 + 600);
  game.StepFrames(5);
  EXPECT_EQ(game.Log().CountContaining("[Reminder] Due: \"Hey\""), 1u);
  EXPECT_TRUE(Notifications().Pending().empty());
}

TEST(TrackingConsent, OnlyTheFirstRunOfTheInstallationActivatesAdvertiserTracking) {
  TempDir dir;
  {
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    EXPECT_EQ(game.Log().CountContaining("[Tracking] Request tracking consent"), 1u);
    // Asking for consent at boot does not set the flag; it turns to 1 once the first run has
    // started.
    EXPECT_EQ(mallowby::SaveData::GetInt("RequestedATE", 0), 0);
    game.Tap(kOutside);
    ASSERT_EQ(game.State(), GameState::Playing);
    EXPECT_EQ(mallowby::SaveData::GetInt("RequestedATE", 0), 1);

    auto* pm = mallowby::PlayManager::Instance();
    // Ends the run and goes back to the menu, so that a second run starts within the same launch.
    pm->EndGame();
    pm->Home();
    ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::Menu; }));
    game.StepSeconds(1);
    game.Tap(kOutside);
    ASSERT_EQ(game.State(), GameState::Playing);
    // Counted over both runs: the first one logged it and the second added nothing.
    EXPECT_EQ(game.Log().CountContaining("[Tracking] Activate advertiser tracking"), 1u);
  }
  // This world has its own log, so the count of 0 covers the second launch alone. The stored flag
  // is what holds the activation back.
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  game.Tap(kOutside);
  ASSERT_EQ(game.State(), GameState::Playing);
  EXPECT_EQ(game.Log().CountContaining("[Tracking] Activate advertiser tracking"), 0u);
  EXPECT_EQ(mallowby::SaveData::GetInt("RequestedATE", 0), 1);
}

TEST(Attribution, EveryLaunchReportsOneActivationOnceTheSdkAnswered) {
  TempDir dir;
  const std::string activations = dir.File(mallowby::SocialSdk::kActivationLogFile);
  // `launch` is also the expected total: the activation file keeps growing over launches (1, then
  // 2), while each world's log shows just its own single report.
  for (size_t launch = 1; launch <= 2; ++launch) {
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    game.StepFrames(30);
    EXPECT_EQ(game.Log().CountContaining("[Attribution] Report the app activation"), 1u);
    EXPECT_EQ(mallowby::SocialSdk::CountActivations(activations), launch);
    EXPECT_TRUE(ServicesManager::Instance()->Sdk()->IsInitialized());
  }
}

TEST(Attribution, WhileTheSdkCoversTheGameTimeStandsStill) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  mallowby::SocialSdk& sdk = *ServicesManager::Instance()->Sdk();
  mb::Time& time = game.World().GetTime();

  // The flag acts on the time scale during a frame, hence the Step before each check.
  sdk.SetInterfaceCovering(true);
  game.Step();
  EXPECT_EQ(time.timeScale, 0.0f);
  const double covered = time.time;
  game.StepFrames(60);
  // Exact equality holds because a scale of zero adds nothing to the time, however many frames
  // pass.
  EXPECT_EQ(time.time, covered);

  sdk.SetInterfaceCovering(false);
  game.Step();
  EXPECT_EQ(time.timeScale, 1.0f);
  const double shown = time.time;
  game.StepFrames(60);
  // Sixty frames of 1/60 second make about one second; the tolerance takes up rounding and
  // frame-step error.
  EXPECT_NEAR(time.time - shown, 1.0, 0.01);
}

TEST(Attribution, AFailedInitialisationIsLoggedAndTheGamePlaysOn) {
  // Declared before the GameWorld, so the failure is in force when boot initialises the SDK. The
  // destructor switches it off even when an ASSERT leaves the test early, keeping later tests
  // unaffected.
  struct FailInit {
    FailInit() { mallowby::FailSocialSdkInitForTesting(true); }
    ~FailInit() { mallowby::FailSocialSdkInitForTesting(false); }
  } failInit;
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  game.StepFrames(10);
  EXPECT_EQ(game.Log().CountContaining("[Attribution] Failed to initialise the social SDK"), 1u);
  // A failed start reports nothing: neither the log line nor an entry in the activation file.
  EXPECT_EQ(game.Log().CountContaining("[Attribution] Report the app activation"), 0u);
  EXPECT_EQ(mallowby::SocialSdk::CountActivations(dir.File(mallowby::SocialSdk::kActivationLogFile)), 0u);
  game.Tap(kOutside);
  EXPECT_EQ(game.State(), GameState::Playing);
}

}  // namespace
