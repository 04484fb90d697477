// The settings popup as a player meets it: the switches it opens with, what each switch stores, the
// sound and vibration they apply (also from the next start on), and the privacy-policy link.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/audio/RecordingHaptics.h"
#include "engine/core/ExternalLinks.h"
#include "engine/core/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "game/core/PlayManager.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "tests/game/settings/SettingsWorld.h"

namespace {

using mallowby::PlayManager;
using mallowby::SaveData;
using mbtest::ClickObject;
using mbtest::GameWorld;
using mbtest::OpenSettings;
using mbtest::RectOf;
using mbtest::SettingsPopup;
using mbtest::TempDir;

// Drives the real settings popup in a booted game and follows each switch from the click to its
// stored value and on to the audio and haptics it controls. Recording devices stand in for sound,
// vibration and the browser, so the tests can read what would have been played, felt or opened.
// Stored values are set before the popup is shown, because opening is when the switches take them
// over. Persistence is checked by ending one GameWorld and starting another over the same
// directory.
constexpr mb::Vec2 kOutside{540, 700};  // the course, away from every button
const std::string kPanel = "SettingsPopup/Panel/";
// The off place of a switch's knob, as the prefab draws it.
constexpr float kKnobOffX = -53;

// The reference points into this GameWorld, so it must not be kept beyond it. The name is the
// object's path below the panel.
mb::Toggle& ToggleAt(GameWorld& game, const std::string& name) {
  return *game.World().FindByPath(kPanel + name)->GetComponent<mb::Toggle>();
}
float Volume(GameWorld& game) { return game.World().Get<mb::AudioSystem>()->MasterVolume(); }
bool HapticsOn(GameWorld& game) { return game.World().Get<mb::Haptics>()->Enabled(); }

TEST(SettingsPopup, AFirstLaunchOpensWithSoundAndVibrationOnAndTheOpeningSetsTheVolume) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  // Moves the volume away from the game's own level, so the 0.7 below can only come from opening
  // the popup.
  game.World().Get<mb::AudioSystem>()->SetMasterVolume(1);

  OpenSettings(game);
  EXPECT_TRUE(ToggleAt(game, "Sound").IsOn());
  EXPECT_TRUE(ToggleAt(game, "Vibrate").IsOn());
  // As the camera and the player controller stored them from the remote settings.
  EXPECT_EQ(ToggleAt(game, "Quarter").IsOn(), mallowby::StoredQuarterView());
  EXPECT_EQ(ToggleAt(game, "Controllable").IsOn(), mallowby::StoredControllableJumping());
  EXPECT_FLOAT_EQ(Volume(game), 0.7f);
  EXPECT_TRUE(HapticsOn(game));
  // The empty default would show through if nothing were stored, so "1" means the value really is
  // in the save data.
  EXPECT_EQ(SaveData::GetString("SoundOn", ""), "1");
  EXPECT_EQ(SaveData::GetString("VibrateOn", ""), "1");
}

TEST(SettingsPopup, SoundAndVibrationSwitchedOffStayOffFromTheVeryNextStart) {
  TempDir dir;
  {
    GameWorld first(dir.Str());
    ASSERT_TRUE(first.BootToMenu());
    EXPECT_FLOAT_EQ(Volume(first), 0.7f) << "the stored sound (on) applies at the start";
    OpenSettings(first);
    // Both switches start on, so one click each turns them off; volume and haptics follow at once,
    // without closing the popup.
    ASSERT_TRUE(ClickObject(first, kPanel + "Sound"));
    ASSERT_TRUE(ClickObject(first, kPanel + "Vibrate"));
    EXPECT_FLOAT_EQ(Volume(first), 0);
    EXPECT_FALSE(HapticsOn(first));
  }  // the end of the session saves

  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_FLOAT_EQ(Volume(game), 0) << "muted before the settings popup was ever opened";
  EXPECT_FALSE(HapticsOn(game));
  mb::RecordingAudioDevice& sounds = *game.World().Get<mb::AudioSystem>()->Recording();
  // Drops what booting played, so that the check at the end covers the run alone.
  sounds.ClearHistory();
  game.Tap(kOutside);  // starts a run
  game.Step([](mb::Input& in) { in.TouchBegin(0, kOutside); });
  game.StepFrames(12);                                         // squashes
  game.Step([](mb::Input& in) { in.TouchEnd(0, kOutside); });  // jumps
  game.StepSeconds(1);
  // Without at least one recorded sound the loop below would pass with nothing checked.
  ASSERT_FALSE(sounds.History().empty());
  for (const auto& played : sounds.History()) EXPECT_EQ(played.master, 0) << played.clip;
}

TEST(SettingsPopup, OpeningAnimatesOnlyTheSwitchesWhoseStoredValueDiffersFromTheirState) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  // Only Sound is stored against its drawn state. The other three are given the values their
  // switches already show, so they have nothing to animate.
  SaveData::SetInt("SoundOn", 0);  // the switch is drawn on
  SaveData::SetInt("VibrateOn", 1);
  SaveData::SetInt("QuarterOn", 0);
  SaveData::SetInt("controllable_jumping", 0);
  // A place no animation goes to: a knob that leaves it was animated.
  constexpr float kUntouched = 999;
  for (const char* name : {"Sound", "Vibrate", "Quarter", "Controllable"})
    RectOf(game, kPanel + name + "/Knob").anchoredPosition.x = kUntouched;
  // Taken before the popup opens, while the track still has its "on" colour.
  const mb::Color drawnOn = game.World().FindByPath(kPanel + "Sound")->GetComponent<mb::Image>()->color;

  SettingsPopup(game).ShowPop();
  // The slide is sampled twice: at 0.1 s the knob must lie between -53 and 999, and by 0.25 s in
  // total it must have arrived at -53.
  game.StepSeconds(0.1f);
  const float halfway = RectOf(game, kPanel + "Sound/Knob").anchoredPosition.x;
  EXPECT_GT(halfway, kKnobOffX) << "the knob slides, it does not jump";
  EXPECT_LT(halfway, kUntouched);
  game.StepSeconds(0.15f);
  EXPECT_FLOAT_EQ(RectOf(game, kPanel + "Sound/Knob").anchoredPosition.x, kKnobOffX);
  mb::Color offColor{};
  ASSERT_TRUE(mb::Color::FromHex("#DCD3E6", offColor));
  const mb::Color track = game.World().FindByPath(kPanel + "Sound")->GetComponent<mb::Image>()->color;
  EXPECT_FALSE(track == drawnOn);
  // A small tolerance, since the colour is the result of float arithmetic; the check above already
  // shows that it changed.
  EXPECT_NEAR(track.r, offColor.r, 1e-4f);
  EXPECT_NEAR(track.g, offColor.g, 1e-4f);
  EXPECT_NEAR(track.b, offColor.b, 1e-4f);
  EXPECT_FALSE(ToggleAt(game, "Sound").IsOn());
  // Exactly 999 still: these knobs were not even moved to the place they belong in.
  for (const char* name : {"Vibrate", "Quarter", "Controllable"})
    EXPECT_EQ(RectOf(game, kPanel + name + "/Knob").anchoredPosition.x, kUntouched) << name;
}

TEST(SettingsPopup, EachSwitchStoresOneWhenOnAndZeroWhenOffUnderItsKey) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  OpenSettings(game);
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {{"Sound", "SoundOn"},
                        {"Vibrate", "VibrateOn"},
                        {"Quarter", "QuarterOn"},
                        {"Controllable", "controllable_jumping"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mb::Toggle& toggle = ToggleAt(game, c.name);
    // Two clicks cover both directions whatever state the switch starts in, and leave it as it was
    // found.
    for (int click = 0; click < 2; ++click) {
      const bool was = toggle.IsOn();
      ASSERT_TRUE(ClickObject(game, kPanel + c.name));
      EXPECT_NE(toggle.IsOn(), was);
      // Written as a number but read back as text, so the stored form has to be exactly "1" or
      // "0".
      EXPECT_EQ(SaveData::GetString(c.key, ""), toggle.IsOn() ? "1" : "0");
    }
  }
  // Tapping a switch's label toggles it too.
  const bool was = ToggleAt(game, "Quarter").IsOn();
  ASSERT_TRUE(ClickObject(game, kPanel + "Quarter/Label"));
  EXPECT_NE(ToggleAt(game, "Quarter").IsOn(), was);
}

TEST(SettingsPopup, VibrationOffSilencesTheHapticCuesOfEveryPartOfARun) {
  // The run with vibration on is the control: it shows that these steps do produce cues, so the
  // empty list with vibration off is down to the switch.
  for (const bool vibrate : {true, false}) {
    SCOPED_TRACE(vibrate ? "vibration on" : "vibration off");
    GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    OpenSettings(game);
    if (!vibrate) {
      ASSERT_TRUE(ClickObject(game, kPanel + "Vibrate"));
    }
    // The popup is closed before the tap below, which has to reach the course and start a run.
    SettingsPopup(game).HidePopup();
    game.Step();
    auto& cues = dynamic_cast<mb::RecordingHaptics&>(game.Engine().GetHaptics());
    // Forgets cues from the popup and its switches, leaving those of the run.
    cues.Clear();

    auto* pm = PlayManager::Instance();
    game.Tap(kOutside);
    ASSERT_EQ(game.State(), mallowby::GameState::Playing);
    // The order makes the outcomes: ending before Goal is a failure, SkipGame resumes the run, and
    // ending after Goal is a win.
    pm->EndGame();   // a failed run
    pm->SkipGame();  // continued
    pm->Goal();
    pm->EndGame();  // and won
    game.StepSeconds(0.5f);
    if (vibrate) {
      for (const mb::HapticCue cue : {mb::HapticCue::Warning, mb::HapticCue::LightTap, mb::HapticCue::Success}) {
        // Asks just that each cue occurred, not how often or in which order.
        EXPECT_NE(std::find(cues.Cues().begin(), cues.Cues().end(), cue), cues.Cues().end()) << mb::HapticCueName(cue);
      }
    } else {
      EXPECT_TRUE(cues.Cues().empty());
    }
  }
}

TEST(SettingsPopup, ThePrivacyButtonOpensTheBuildSettingsAddressAndABadAddressIsRefused) {
  mb::Settings build;
  std::string error;
  ASSERT_TRUE(build.LoadFile(MB_BUILD_DIR "/assets/settings/build.json", error)) << error;
  const std::string address = build.GetString("privacyPolicyUrl");
  // Checked first, so that a bad address in the build settings fails here and not as a puzzling
  // refusal after the click.
  ASSERT_TRUE(mb::ExternalLinks::IsWebAddress(address)) << address;

  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto& links = dynamic_cast<mb::RecordingExternalLinks&>(game.Engine().Links());
  OpenSettings(game);
  ASSERT_TRUE(ClickObject(game, kPanel + "PrivacyButton"));
  EXPECT_EQ(links.Opened(), std::vector<std::string>{address});

  // A build whose setting names a file: the button opens nothing.
  TempDir assets;
  // An ofstream does not create missing directories, so the folder has to exist before the file is
  // written.
  std::filesystem::create_directories(assets.File("settings"));
  std::ofstream(assets.File("settings/build.json")) << R"({"privacyPolicyUrl": "file:///etc/passwd"})";
  const std::string realAssets = game.World().App().assetDirectory;
  // Swapped while the game is running: the same button now meets the new setting, which shows that
  // it is read at the click and not kept from the boot.
  game.World().App().assetDirectory = assets.Str();
  // Removes the address opened above, so that the list is empty unless the second click opens
  // something.
  links.Clear();
  ASSERT_TRUE(ClickObject(game, kPanel + "PrivacyButton"));
  // `assets` is declared after `game` and so is destroyed first. Putting the real directory back
  // keeps the world from pointing at the temporary one while it shuts down.
  game.World().App().assetDirectory = realAssets;
  EXPECT_TRUE(links.Opened().empty());
  EXPECT_EQ(game.Log().CountContaining("[ExternalLinks] Refused to open \"file:///etc/passwd\""), 1u);
}

}  // namespace
