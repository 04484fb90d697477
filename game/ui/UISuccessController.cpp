// The success popup.
#include "game/ui/UISuccessController.h"

#include <algorithm>
#include <string>

#include "engine/audio/Haptics.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/Analytics.h"
#include "game/core/AudioManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/ui/ResultText.h"
#include "game/ui/UIManager.h"

namespace mallowby {

namespace {
constexpr float kCountUp = 1.0f;
constexpr float kCountedDistance = 20.0f;  // the count starts this far below the run's distance

constexpr double kStarsDelay = 0.5;
constexpr double kStarStep = 0.2;  // star i waits i steps after star i - 1
constexpr float kStarPunch = 1.5f;
constexpr float kStarPunchTime = 0.15f;

// Room in each of the popup's labels: its numbers, their tags and sprites, with a margin.
constexpr size_t kLabelRoom = 48;

constexpr int kRouletteFrom = 3;
constexpr int kDefaultRouletteFreq = 4;

int CurrentLevel() {
  auto* lm = LevelManager::Instance();
  return lm ? lm->CurrentLevel() : 0;
}
}  // namespace

void UISuccessController::Describe(mb::TypeBuilder<UISuccessController>& t) {
  DescribePopup(t);
  t.Field("totalText", &UISuccessController::_totalText);
  t.Field("coinText", &UISuccessController::_coinText);
  t.Field("bonusText", &UISuccessController::_bonusText);
  t.Field("stars", &UISuccessController::_stars);
  t.Field("starFill", &UISuccessController::_starFill);
  t.Field("starBlank", &UISuccessController::_starBlank);
  t.Field("twiceButton", &UISuccessController::_twiceButton);
  t.Field("nextButton", &UISuccessController::_nextButton);
  t.Method("Next", &UISuccessController::Next);
  t.Method("GetTwiceCoin", &UISuccessController::GetTwiceCoin);
}

// Made ready with the screens, so that the end of a run allocates nothing for the popup: room in its
// labels for the numbers it shows, and a frame for the stars' routine among the routines' free ones
// (made and ended here without running).
void UISuccessController::Start() {
  UIPopupController::Start();
  std::vector<mb::Label*> labels;
  GetGameObject().GetComponentsInChildren<mb::Label>(labels, true);
  for (mb::Label* label : labels) label->Reserve(std::max(label->text.size(), kLabelRoom), kLabelRoom);
  { mb::Routine ready = StarAnimation(0); }
}

bool UISuccessController::IsRouletteDue(int level, int freq) {
  return freq != 0 && level >= kRouletteFrom && level % freq == 0;
}

void UISuccessController::ShowNumbers(float distance, int coins) {
  if (_totalText) ShowDistance(*_totalText, distance);
  if (_coinText) ShowCoins(*_coinText, coins);
}

void UISuccessController::ShowPopup() {
  ShowPop();
  if (auto* audio = AudioManager::Instance()) audio->PlaySuccess();
  // A resting place of exactly (0, 0, 0) reads as "not taken yet", as at construction.
  if (_nextButton && _nextButtonPos == mb::Vec3{}) _nextButtonPos = PlaceOf(*_nextButton);

  auto* pm = PlayManager::Instance();
  auto* coins = CoinManager::Instance();
  const float dist = pm ? pm->CurrentDistance.Value() : 0.0f;
  const float from = dist > kCountedDistance ? dist - kCountedDistance : 0.0f;
  const int total = coins ? coins->CalcBonusCoin() : 0;
  // Where the counts start, from the first frame on: never the numbers of the run before.
  ShowNumbers(from, 0);
  if (auto* tw = GetWorld().Get<mb::TweenManager>()) {
    // A wrapped (negative) reward counts down; every step stays between 0 and the reward.
    const double low = std::min(0, total), high = std::max(0, total);
    mb::Sequence seq = tw->Sequence().SetLink(*this);
    seq.Append(tw->Float([from] { return from; },
                         [this](float d) {
                           if (_totalText) ShowDistance(*_totalText, d);
                         },
                         dist, kCountUp));
    seq.Join(tw->Float([] { return 0.0f; },
                       [this, low, high](float c) {
                         if (_coinText)
                           ShowCoins(*_coinText, static_cast<int>(std::clamp<double>(RoundHalfEven(c), low, high)));
                       },
                       static_cast<float>(total), kCountUp));
    // The exact end, whatever the float steps came to.
    seq.OnComplete([this, dist, total] { ShowNumbers(dist, total); });
  } else {
    ShowNumbers(dist, total);
  }

  if (_bonusText) _bonusText->text = "x" + std::to_string(coins ? coins->bonusRate : 1);
  for (const auto& star : _stars)
    if (star) star->sprite = _starBlank;
  StartRoutine(StarAnimation(pm ? pm->CurrentStar.Value() : 0));
  if (_twiceButton) _twiceButton->SetActive(true);
  if (_nextButton) SetPlace(*_nextButton, _nextButtonPos);
}

void UISuccessController::HidePopup() { HidePop(); }

mb::Routine UISuccessController::StarAnimation(int count) {
  co_await mb::WaitForSeconds(kStarsDelay);
  for (int i = 0; i < count && static_cast<size_t>(i) < _stars.size(); ++i) {
    // Star 0 lights with the end of the first wait (a wait of 0 would cost a frame).
    if (i > 0) co_await mb::WaitForSeconds(i * kStarStep);
    if (auto* audio = AudioManager::Instance()) audio->PlayDing(i);
    mb::Image* star = _stars[static_cast<size_t>(i)].Get();
    if (!star) continue;
    star->sprite = _starFill;
    if (auto* tw = GetWorld().Get<mb::TweenManager>()) {
      mb::Transform& t = star->GetTransform();
      tw->Sequence()
          .Append(tw->LocalScale(t, kStarPunch, kStarPunchTime).SetEase(mb::Ease::OutCubic))
          .Append(tw->LocalScale(t, 1.0f, kStarPunchTime).SetEase(mb::Ease::InOutCubic));
    }
  }
}

void UISuccessController::Next() {
  if (auto* pm = PlayManager::Instance()) pm->Loading();
  StartRoutine(LateNext());
}

mb::Routine UISuccessController::LateNext() {
  co_await mb::NextFrame();
  mb::Log::Info("LateNext");
  auto* lm = LevelManager::Instance();
  if (!lm) co_return;
  lm->LoadNextLevel();
  const int level = lm->CurrentLevel();
  if (auto* log = GetWorld().Get<Analytics>()) log->NextGame(level);
  const int freq = RemoteSettings::Client().GetInt("roulette_freq", kDefaultRouletteFreq);
  mb::Log::Info("freq: " + std::to_string(freq) + " cL: " + std::to_string(level) +
                " %:" + (freq != 0 ? std::to_string(level % freq) : std::string("-")));
  if (IsRouletteDue(level, freq)) {
    mb::Log::Info("Show Roulette");
    if (auto* router = UIManager::Instance()) router->ShowRoulette();
  }
}

void UISuccessController::GetTwiceCoin() {
  if (auto* log = GetWorld().Get<Analytics>()) log->TwiceCoin(CurrentLevel());
  if (auto* ads = AdManager::Instance()) {
    ads->RegisterSuccessPopup(*this, *this);
    ads->ShowAd(AdName::ExtraCoins);
  }
  if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->LightTap();
}

void UISuccessController::SuccessReward() {
  if (auto* coins = CoinManager::Instance()) coins->GetTwiceCoin();
  if (_nextButton && _twiceButton) SetPlace(*_nextButton, PlaceOf(*_twiceButton));
  if (_twiceButton) _twiceButton->SetActive(false);
}

}  // namespace mallowby
