// The roulette screen.
#include "game/ui/UIRouletteController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Analytics.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageRoles.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "game/ui/UIManager.h"

namespace mallowby {

namespace {
// Runs a visit to the prize wheel, from opening the screen to paying the prize. ShowCanvas resets
// the visit and dresses the face from the saved unlocks, and TapRoulette logs the tap and hands
// over to the ad manager. SpinRoulette picks a stop and turns the face, then Award maps the stop
// to a routine that pays coins or a character. The saved "ActivatedCharacters" list is the record
// of what is unlocked and is read again at payout. The spin button is hidden while the face turns,
// so spins do not overlap.
const std::string kCoinTag = "<sprite=\"IconCoin\" index=0>";
const std::string kAdTag = "<sprite=\"IconVideoAds\" index=0>";

// Tween groups of this screen, so that a new visit or spin replaces the old one's.
constexpr int kFlareTweenId = 4401;
constexpr int kFaceTweenId = 4402;

constexpr float kTiny = 0.01f;
constexpr float kPopTime = 0.2f;
constexpr float kSpinTime = 3.0f;
constexpr int kFewestTurns = 4;
constexpr float kFlareTurnTime = 4.0f;

constexpr int kCoinsPerIcon = 50;
constexpr float kIconStep = 0.1f;
constexpr float kIconSpread = 500.0f;
constexpr int kStarCount = 20;
constexpr float kStarStep = 0.01f;
constexpr float kStarSpread = 1500.0f;

// The catalogue without any "random" entry (the character screen's random unlock is not a character).
std::vector<std::string> Catalogue() {
  // Order matters: a position in this list is also the index of the character's picture in
  // _characters. Dropping "random" moves the ids after it down by one. Without a ResourceManager
  // the list is empty.
  std::vector<std::string> ids;
  if (auto* rm = ResourceManager::Instance())
    for (const std::string& id : rm->ids)
      if (id != "random") ids.push_back(id);
  return ids;
}

bool Contains(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void SetActive(const mb::Ref<mb::GameObject>& object, bool active) {
  if (mb::GameObject* g = object.Get()) g->SetActive(active);
}
}  // namespace

// The strings are the names that scene data binds to, so they must stay the same when a member is
// renamed. SpinRoulette is left out of the methods; a call by name goes through TapRoulette.
void UIRouletteController::Describe(mb::TypeBuilder<UIRouletteController>& t) {
  t.Field("rouletteWrap", &UIRouletteController::_rouletteWrap);
  t.Field("rouletteFace", &UIRouletteController::_rouletteFace);
  t.Field("prePointCoin", &UIRouletteController::_prePointCoin);
  t.Field("prePointCharacter", &UIRouletteController::_prePointCharacter);
  t.Field("largeZoneItems", &UIRouletteController::_largeZoneItems);
  t.Field("mediumZoneItems", &UIRouletteController::_mediumZoneItems);
  t.Field("smallZoneItems", &UIRouletteController::_smallZoneItems);
  t.Field("stopPoints", &UIRouletteController::_stopPoints);
  t.Field("largeZoneRewardCoin", &UIRouletteController::_largeZoneRewardCoin);
  t.Field("mediumZoneRewardCoin", &UIRouletteController::_mediumZoneRewardCoin);
  t.Field("smallZoneRewardCoin", &UIRouletteController::_smallZoneRewardCoin);
  t.Field("popupResult", &UIRouletteController::_popupResult);
  t.Field("flare", &UIRouletteController::_flare);
  t.Field("rewardCharacter", &UIRouletteController::_rewardCharacter);
  t.Field("rewardCoin", &UIRouletteController::_rewardCoin);
  t.Field("characters", &UIRouletteController::_characters);
  t.Field("preCoin", &UIRouletteController::_preCoin);
  t.Field("preStar", &UIRouletteController::_preStar);
  t.Field("wrapper", &UIRouletteController::_wrapper);
  t.Field("buttonPrimary", &UIRouletteController::_buttonPrimary);
  t.Field("buttonBack", &UIRouletteController::_buttonBack);
  t.Field("buttonSelect", &UIRouletteController::_buttonSelect);
  t.Field("ownedCoin", &UIRouletteController::_ownedCoin);
  t.Method("ShowCanvas", &UIRouletteController::ShowCanvas);
  t.Method("HideCanvas", &UIRouletteController::HideCanvas);
  t.Method("TapRoulette", &UIRouletteController::TapRoulette);
  t.Method("TapSelect", &UIRouletteController::TapSelect);
}

void UIRouletteController::Start() {
  if (auto* coins = CoinManager::Instance())
    coins->OwnedCoin.Subscribe([this](const int& n) { UpdateCoin(n); }).AddTo(*this);
}

void UIRouletteController::UpdateCoin(int n) {
  // Equal values return early to spare rebuilding the text. A missing label returns before
  // _shownCoin is updated, so the same amount is still written once a label is there.
  if (n == _shownCoin || !_ownedCoin) return;
  _shownCoin = n;
  _ownedCoin->SetTextWithNumber(kCoinTag, n);
}

void UIRouletteController::ShowCanvas() {
  UIController::ShowCanvas();
  SetActive(_popupResult, false);
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (tw && _flare) {
    // The flare is symmetric under a quarter turn, so restarting each quarter shows no seam.
    tw->Kill(kFlareTweenId);
    mb::Transform& flare = _flare->GetTransform();
    // The killed tween may have left the flare part way round. Starting again from 0 keeps each
    // loop a full quarter turn, at 22.5 degrees a second.
    flare.SetLocalEulerAngles({0, 0, 0});
    tw->LocalRotate(flare, {0, 0, 90}, kFlareTurnTime)
        .SetEase(mb::Ease::Linear)
        .SetLoops(-1, mb::LoopType::Restart)
        .SetId(kFlareTweenId);
  }
  // A character won on an earlier visit leaves the select button showing and the spin button
  // hidden; a new visit swaps them back.
  SetActive(_buttonPrimary, true);
  SetActive(_buttonSelect, false);
  // Counted per visit, so the first spin after each opening draws from the reduced set of stops.
  _rouletteCount = 0;
  // Starts are 0.1 s apart and each pop lasts 0.2 s, so the pops overlap and the last one ends at
  // 0.5 s.
  PopIn(_rouletteWrap.Get(), 0.1f);
  PopIn(_buttonPrimary.Get(), 0.2f);
  PopIn(_buttonBack.Get(), 0.3f);
  UpdateFace();
  if (auto* log = GetWorld().Get<Analytics>()) log->ShowRoulette();
}

void UIRouletteController::HideCanvas() { UIController::HideCanvas(); }

void UIRouletteController::PopIn(mb::GameObject* object, float delay) {
  if (!object) return;
  mb::Transform& t = object->GetTransform();
  // Set before the tween so that the object waits out its delay small instead of showing at full
  // size and then jumping.
  t.SetLocalScale(mb::Vec3::One() * kTiny);
  if (auto* tw = GetWorld().Get<mb::TweenManager>())
    tw->LocalScale(t, 1.0f, kPopTime).SetEase(mb::Ease::OutCubic).SetDelay(delay);
  else
    t.SetLocalScale(mb::Vec3::One());
}

void UIRouletteController::UpdateFace() {
  _ids = Catalogue();
  std::vector<std::string> starter;
  // With nothing saved yet, the first character of the catalogue counts as unlocked.
  if (!_ids.empty()) starter.push_back(_ids[0]);
  _activatedCharacters = SaveData::Savedatabase().GetStringList("ActivatedCharacters", std::move(starter));
  // Only the counts are compared, which relies on the saved list holding each catalogue id once
  // and nothing else. Two empty lists also count as all unlocked.
  _allActivated = _activatedCharacters.size() == _ids.size();
  SetPrimaryText("Spin");

  mb::World& world = GetWorld();
  mb::GameObject* face = _rouletteFace.Get();
  // The small zone pays a character while one is locked and coins after that, and its markers show
  // which.
  const mb::Prefab& marker = _allActivated ? _prePointCoin : _prePointCharacter;
  for (mb::Ref<mb::GameObject>& item : _smallZoneItems) {
    mb::GameObject* old = item.Get();
    // Checked before anything is created, so a marker that cannot be replaced stays on the face.
    if (!old || !face || !marker.Asset()) continue;
    mb::GameObject* made = world.Instantiate(marker, &face->GetTransform());
    if (!made) continue;
    // UI elements are placed by their anchors: the copy takes the old marker's rectangle and turn,
    // which puts it at the same world position and rotation on the face.
    auto* from = old->GetComponent<mb::RectTransform>();
    auto* to = made->GetComponent<mb::RectTransform>();
    // The size is not copied, so the new marker keeps the one from its prefab.
    if (from && to) {
      to->anchorMin = from->anchorMin;
      to->anchorMax = from->anchorMax;
      to->pivot = from->pivot;
      to->anchoredPosition = from->anchoredPosition;
    }
    made->GetTransform().SetLocalRotation(old->GetTransform().LocalRotation());
    if (_allActivated)
      if (auto* label = made->GetComponentInChildren<mb::Label>()) label->text = std::to_string(_smallZoneRewardCoin);
    // The old marker goes only after its rectangle and rotation have been read. The slot then
    // refers to the copy, which the next visit replaces in turn.
    world.Destroy(old);
    item = mb::Ref<mb::GameObject>(made);
  }
}

void UIRouletteController::SetPrimaryText(const char* word) {
  // The search includes inactive objects because SpinRoulette changes the text just after hiding
  // the button.
  if (mb::GameObject* button = _buttonPrimary.Get())
    if (auto* label = button->GetComponentInChildren<mb::Label>(true)) label->text = kAdTag + word;
}

void UIRouletteController::TapRoulette() {
  mb::World& world = GetWorld();
  // Logged before the count goes up, so the first spin of a visit is reported as 0.
  if (auto* log = world.Get<Analytics>()) log->SpinRoulette(_rouletteCount);
  if (auto* ads = AdManager::Instance()) {
    // Registered before the ad is shown, so the ad manager already knows this screen when the ad
    // runs. The face does not turn from here; without an ad manager a tap is only logged.
    ads->RegisterRoulette(*this, *this);
    ads->ShowAd(AdName::Roulette);
  }
}

void UIRouletteController::SpinRoulette() {
  mb::World& world = GetWorld();
  // Both buttons stay hidden until the payout, so the player can neither spin again nor leave by
  // the back button while the face turns.
  SetActive(_buttonPrimary, false);
  SetActive(_buttonBack, false);
  // Changed while the button is hidden, so it already reads "Again" when it comes back.
  SetPrimaryText("Again");
  SetActive(_popupResult, false);

  const int count = static_cast<int>(_stopPoints.size());
  // There is nothing to draw from an empty list. The buttons come back and the spin is not
  // counted.
  if (count == 0) {
    mb::Log::Warning("[Roulette] No stop points: nothing to spin to");
    SetActive(_buttonPrimary, true);
    SetActive(_buttonBack, true);
    return;
  }
  mb::Random& random = world.GetRandom();
  // The first spin of a visit leaves out the last two stop points, the character zone's.
  const int choices = _rouletteCount == 0 ? std::max(1, count - 2) : count;
  // The upper bound is excluded: with six stops the first spin draws 0 to 3 and later ones 0 to 5.
  // With one or two stops, the floor of 1 in choices still leaves stop 0 to draw.
  int stop = random.Range(0, choices);
  ++_rouletteCount;
  if (world.App().developmentBuild) {
    // Development builds walk every stop point in order, across visits and restarts.
    stop = std::min(StoredRouletteCounter(), count - 1);
    // Wraps round: with six stops, 5 is followed by 0. The clamp above covers a counter saved when
    // the list was longer. This walk replaces the draw, including the first spin's restriction.
    SaveData::SetInt("RouletteCounter", (stop + 1) % count);
  }
  _lastStopPoint = stop;
  // The upper bound is excluded, so the face makes 4 or 5 full turns.
  const int turns = kFewestTurns + random.Range(0, 2);

  auto* tw = world.Get<mb::TweenManager>();
  mb::GameObject* face = _rouletteFace.Get();
  // Without a face or a tween manager the prize is paid at once, with no turn.
  if (!tw || !face) {
    Award(stop);
    return;
  }
  tw->Kill(kFaceTweenId);
  mb::Transform& t = face->GetTransform();
  // A stop at 60 degrees with 4 turns gives 60 + 1440 = 1500 degrees, which comes to rest at 60.
  const float angle = _stopPoints[static_cast<size_t>(stop)] + 360.0f * static_cast<float>(turns);
  // Interpolated in euler angles, so the face turns every degree of the whole way.
  tw->LocalRotate(t, {0, 0, angle}, kSpinTime)
      .SetEase(mb::Ease::OutCubic)
      .SetId(kFaceTweenId)
      .SetLink(*this)
      .OnComplete([this, stop] { Award(stop); });
}

void UIRouletteController::Award(int stopPoint) {
  // The stop's index decides the zone, not its angle: 0 and 1 large, 2 and 3 medium, 4 and 5
  // small. The scene's stop points must be listed in that order.
  switch (stopPoint) {
    case 0:
    case 1:
      StartRoutine(GotCoins(_largeZoneRewardCoin));
      break;
    case 2:
    case 3:
      StartRoutine(GotCoins(_mediumZoneRewardCoin));
      break;
    case 4:
    case 5: {
      // Judged now: a character won earlier in this visit may have been the last locked one.
      const auto unlocked = SaveData::Savedatabase().GetStringList("ActivatedCharacters", {});
      bool anyLocked = false;
      for (const std::string& id : Catalogue()) anyLocked = anyLocked || !Contains(unlocked, id);
      // The size test covers a save with no list yet: the empty default makes even the first
      // character look locked, but GotCharacter does not give out index 0. A catalogue of one
      // therefore pays coins.
      if (anyLocked && Catalogue().size() > 1)
        StartRoutine(GotCharacter());
      else
        StartRoutine(GotCoins(_smallZoneRewardCoin));
      break;
    }
    default:
      // A stop point past the three zones pays nothing; the buttons come back for another go.
      SetActive(_buttonPrimary, true);
      SetActive(_buttonBack, true);
      break;
  }
}

void UIRouletteController::ShowPopup() { SetActive(_popupResult, true); }

bool UIRouletteController::WrapperPointOf(mb::GameObject& element, mb::Vec2& out) {
  auto* ui = GetWorld().Get<mb::UiSystem>();
  mb::Vec2 screen;
  if (!ui || !_wrapper || !ui->ScreenPointOf(element, screen)) return false;
  const float scale = ui->ScaleOf(*_wrapper);
  // Turns screen pixels into the wrapper's canvas units: (540, 960) at a scale of 1.5 becomes
  // (360, 640). On failure the output is left untouched, so callers must check the result.
  out = {screen.x / scale, screen.y / scale};
  return true;
}

mb::GameObject* UIRouletteController::SpawnFlyer(const mb::Prefab& prefab, mb::Vec2 at) {
  if (!_wrapper || !prefab.Asset()) return nullptr;
  mb::GameObject* g = GetWorld().Instantiate(prefab, &_wrapper->GetTransform());
  if (!g) return nullptr;
  if (auto* rt = g->GetComponent<mb::RectTransform>()) {
    // Anchored to the parent's zero corner, so a point from WrapperPointOf serves directly as the
    // anchored position.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = at;
  }
  g->GetTransform().SetLocalRotation(mb::Quat{});
  return g;
}

mb::Routine UIRouletteController::GotCoins(int coins) {
  mb::World& world = GetWorld();
  ShowPopup();
  // Coins and characters share one result popup, so each payout hides the other's picture or
  // label.
  if (_rewardCharacter) _rewardCharacter->GetGameObject().SetActive(false);
  if (mb::Label* label = _rewardCoin.Get()) {
    label->GetGameObject().SetActive(true);
    label->GetTransform().SetLocalScale(mb::Vec3::One() * kTiny);
    label->text = kCoinTag + std::to_string(coins);
  }
  // The popup and its label may have been inactive until now, and their position on screen is read
  // only after this frame.
  co_await mb::NextFrame();

  auto* tw = world.Get<mb::TweenManager>();
  // Looked up again because the label may have been destroyed during the wait.
  if (mb::Label* label = _rewardCoin.Get(); label && tw)
    tw->LocalScale(label->GetTransform(), 1.0f, 0.5f).SetEase(mb::Ease::OutBounce);
  mb::Vec2 from, to;
  mb::GameObject* target = nullptr;
  if (auto* router = UIManager::Instance()) target = router->GetOwnedCoinIcon();
  const bool placed = _rewardCoin && WrapperPointOf(_rewardCoin->GetGameObject(), from);
  // Without a coin icon to aim at, the flyers return to where they started.
  if (!target || !WrapperPointOf(*target, to)) to = from;
  mb::Random& random = world.GetRandom();
  // One icon stands for 50 coins: 120 coins send 2 and fewer than 50 send none. The ledger still
  // gets the full amount.
  const int icons = coins >= kCoinsPerIcon ? coins / kCoinsPerIcon : 0;
  for (int i = 0; i < icons && placed && tw; ++i) {
    mb::GameObject* icon = SpawnFlyer(_preCoin, from);
    if (!icon) break;
    auto* rt = icon->GetComponent<mb::RectTransform>();
    // Each axis is offset by up to 250 units either way, so the icons burst apart before they
    // gather at the target.
    const float x = (random.Value() - 0.5f) * kIconSpread, y = (random.Value() - 0.5f) * kIconSpread;
    (void)random.Value();  // the depth offset, which a flat screen does not show
    // The tween's closures hold a raw pointer to the icon's rectangle, so the sequence must end
    // when the icon is destroyed.
    mb::Sequence seq = tw->Sequence().SetDelay(kIconStep * static_cast<float>(i)).SetLink(*icon);
    if (rt) {
      auto get = [rt] { return rt->anchoredPosition; };
      auto set = [rt](mb::Vec2 v) { rt->anchoredPosition = v; };
      seq.Append(tw->Vector2(get, set, from + mb::Vec2{x, y}, 0.5f).SetEase(mb::Ease::OutCubic));
      seq.Join(tw->LocalScale(icon->GetTransform(), 2.0f, 0.5f));
      seq.Append(tw->Vector2(get, set, to, 1.0f).SetEase(mb::Ease::OutCubic));
    }
    // Matches the flight of 0.5 s out and 1 s to the target, plus the icon's own delay: the third
    // starts at 0.2 s and goes at 1.7 s.
    world.Destroy(icon, kIconStep * static_cast<float>(i) + 1.5f);
  }
  // Credited without waiting for the icons to land, so the payout does not depend on whether any
  // were spawned.
  if (auto* ledger = CoinManager::Instance()) ledger->AddCoin(coins);
  SetActive(_buttonPrimary, true);
  SetActive(_buttonBack, true);
  if (auto* log = world.Get<Analytics>()) log->GotCoin(coins);
}

mb::Routine UIRouletteController::GotCharacter() {
  mb::World& world = GetWorld();
  ShowPopup();
  if (_rewardCharacter) _rewardCharacter->GetGameObject().SetActive(true);
  if (_rewardCoin) _rewardCoin->GetGameObject().SetActive(false);

  _ids = Catalogue();
  // Uses the same starter default as UpdateFace, so the first save of a won character also records
  // the first one as unlocked.
  auto unlocked = SaveData::Savedatabase().GetStringList("ActivatedCharacters", {_ids.empty() ? std::string() : _ids[0]});
  const int pictures = static_cast<int>(_characters.size());
  // An index needs both a picture and an id: 6 pictures and 4 ids allow only indices below 4.
  const int limit = std::min(pictures, static_cast<int>(_ids.size()));
  // While the second character is locked it is the prize; after that a uniform draw over the locked
  // ones past the first. The caller made sure one is locked; a draw that finds none stops (bounded)
  // rather than spinning for ever on a catalogue with fewer pictures than ids.
  int index = 1;
  for (int tries = 0; index < limit && Contains(unlocked, _ids[static_cast<size_t>(index)]) && tries < 10000; ++tries)
    index = world.GetRandom().Range(1, pictures);
  // The range test has to come first, since an index at or past the limit must not be used to read
  // _ids.
  if (index >= limit || Contains(unlocked, _ids[static_cast<size_t>(index)])) {
    mb::Log::Warning("[Roulette] No locked character has a picture: paying the small zone's coins");
    // The coin routine takes over the popup and brings the buttons back. Returning here leaves the
    // saved list unchanged.
    StartRoutine(GotCoins(_smallZoneRewardCoin));
    co_return;
  }
  // A reference into _ids, which UpdateFace rebuilds, so its uses stay ahead of the wait below.
  const std::string& id = _ids[static_cast<size_t>(index)];
  unlocked.push_back(id);
  // Saved before the wait and the animation, so the character is kept even if the celebration is
  // cut short.
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", unlocked);
  _activatedCharacters = unlocked;
  // TapSelect reads this; until a character has been won it does nothing.
  _selectedId = id;
  if (mb::Image* picture = _rewardCharacter.Get()) {
    picture->GetTransform().SetLocalScale(mb::Vec3::One() * kTiny);
    picture->sprite = _characters[static_cast<size_t>(index)];
  }
  co_await mb::NextFrame();

  auto* tw = world.Get<mb::TweenManager>();
  mb::Image* picture = _rewardCharacter.Get();
  if (picture && tw) tw->LocalScale(picture->GetTransform(), 1.0f, 1.0f).SetEase(mb::Ease::OutBounce);
  mb::Vec2 from;
  if (picture && tw && WrapperPointOf(picture->GetGameObject(), from)) {
    mb::Random& random = world.GetRandom();
    for (int i = 0; i < kStarCount; ++i) {
      mb::GameObject* star = SpawnFlyer(_preStar, from);
      if (!star) break;
      auto* rt = star->GetComponent<mb::RectTransform>();
      // Up to 750 units either way on each axis, a wider burst than the coins have.
      const float x = (random.Value() - 0.5f) * kStarSpread, y = (random.Value() - 0.5f) * kStarSpread;
      (void)random.Value();  // the depth offset
      const float turn = static_cast<float>(random.Range(-360, 360));
      mb::Transform& st = star->GetTransform();
      // Starts are 0.01 s apart, so the twentieth star leaves at 0.19 s. The link matters as for
      // the coin icons, since the move below holds a raw pointer.
      mb::Sequence seq = tw->Sequence().SetDelay(kStarStep * static_cast<float>(i)).SetLink(*star);
      if (rt)
        seq.Append(tw->Vector2([rt] { return rt->anchoredPosition; }, [rt](mb::Vec2 v) { rt->anchoredPosition = v; },
                               from + mb::Vec2{x, y}, 0.5f)
                       .SetEase(mb::Ease::OutCubic));
      seq.Join(tw->LocalScale(st, 2.0f, 0.5f));
      seq.Join(tw->LocalRotate(st, {0, 0, turn}, 0.5f));
      seq.Append(tw->LocalScale(st, 0.0f, 0.2f).SetEase(mb::Ease::InCubic));
      // Each star has shrunk away 0.7 s after its start, well before this: the last is done at
      // 0.89 s and destroyed at 3.4 s.
      world.Destroy(star, 0.1f * static_cast<float>(i) + 1.5f);
    }
  }
  SetActive(_buttonSelect, true);
  // Winning a character ends the spinning for this visit. The player can select it or go back, and
  // the next ShowCanvas restores the spin button.
  SetActive(_buttonPrimary, false);
  SetActive(_buttonBack, true);
}

void UIRouletteController::TapSelect() {
  if (_selectedId.empty()) return;
  if (auto* log = GetWorld().Get<Analytics>()) {
    log->SelectCharacter(_selectedId);
    log->SetPropertyCharacter(_selectedId);
  }
  // Stored whether or not a stage exists, so the choice does not depend on the live change below.
  SaveData::SetString("CurrentCharacter", _selectedId);
  if (auto* stage = StageManager::Instance()) {
    stage->ChangeCharacters(_selectedId);
    // A stage may have no player at the moment, so it is tested separately from the stage itself.
    if (StagePlayer* player = stage->GetPlayerController()) player->ChangeCharacter(_selectedId);
  }
  HideCanvas();
}

}  // namespace mallowby
