// The roulette: a prize wheel paid by one rewarded advertisement per spin. Six stop points in three
// zones: 0 and 1 pay the large coins, 2 and 3 the medium coins, 4 and 5 a random locked character (or
// the small coins once every character is unlocked). The first spin of a visit never stops in the
// character zone, so it always pays coins. A visit starts with ShowCanvas and ends with the back
// button or with a won character taken into use.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Serialization.h"
#include "game/economy/RewardReceiver.h"
#include "game/ui/UIController.h"

namespace mb {
class GameObject;
class Image;
class Label;
}  // namespace mb

namespace mallowby {

class UIRouletteController final : public UIController, public RouletteScreen {
 public:
  static void Describe(mb::TypeBuilder<UIRouletteController>& t);  // the scene-file fields and calls

  // The balance label follows the coin balance from here on.
  void Start() override;
  // Opens a visit: spin count 0, the face rebuilt from the stored unlocked characters, the wheel and
  // buttons popping in, the flare turning.
  void ShowCanvas() override;
  // The back button's binding.
  void HideCanvas() override;

  // The spin button: asks for the Roulette advertisement; the wheel turns only when it pays.
  void TapRoulette();
  // The advertisement granted its reward: turns the face 4 or 5 whole turns on to a stop point over
  // 3 s and pays its prize when the turn ends.
  void SpinRoulette() override;
  // The select button: the won character becomes the current one, on the stage at once; closes.
  void TapSelect();

  void UpdateFace();
  void UpdateCoin(int n);
  void ShowPopup();
  mb::Routine GotCoins(int coins);
  mb::Routine GotCharacter();

  // What the last spin chose (-1 before the first), the spins of this visit and the id won last.
  int LastStopPoint() const { return _lastStopPoint; }
  int RouletteCount() const { return _rouletteCount; }
  const std::string& SelectedId() const { return _selectedId; }
  const std::vector<mb::Ref<mb::GameObject>>& SmallZoneItems() const { return _smallZoneItems; }

 private:
  void PopIn(mb::GameObject* object, float delay);
  void Award(int stopPoint);
  // The primary button's label: "Spin" or "Again" after the video-ad icon.
  void SetPrimaryText(const char* word);
  // Where a screen point lies in `_wrapper`'s canvas units (the flying icons are anchored at its
  // lower-left corner); false when the element is not on a shown canvas.
  bool WrapperPointOf(mb::GameObject& element, mb::Vec2& out);
  mb::GameObject* SpawnFlyer(const mb::Prefab& prefab, mb::Vec2 at);

  // Scene-set.
  mb::Ref<mb::GameObject> _rouletteWrap;
  mb::Ref<mb::GameObject> _rouletteFace;
  mb::Prefab _prePointCoin;
  mb::Prefab _prePointCharacter;
  std::vector<mb::Ref<mb::GameObject>> _largeZoneItems;
  std::vector<mb::Ref<mb::GameObject>> _mediumZoneItems;
  std::vector<mb::Ref<mb::GameObject>> _smallZoneItems;
  std::vector<float> _stopPoints;
  int _largeZoneRewardCoin = 0;
  int _mediumZoneRewardCoin = 0;
  int _smallZoneRewardCoin = 0;
  mb::Ref<mb::GameObject> _popupResult;
  mb::Ref<mb::GameObject> _flare;
  mb::Ref<mb::Image> _rewardCharacter;
  mb::Ref<mb::Label> _rewardCoin;
  // Atlas sprite names, one per catalogue id in catalogue order.
  std::vector<std::string> _characters;
  mb::Prefab _preCoin;
  mb::Prefab _preStar;
  mb::Ref<mb::GameObject> _wrapper;
  mb::Ref<mb::GameObject> _buttonPrimary;
  mb::Ref<mb::GameObject> _buttonBack;
  mb::Ref<mb::GameObject> _buttonSelect;
  mb::Ref<mb::Label> _ownedCoin;

  bool _allActivated = false;
  std::vector<std::string> _activatedCharacters;
  std::vector<std::string> _ids;
  std::string _selectedId;
  int _rouletteCount = 0;
  int _lastStopPoint = -1;
  int _shownCoin = -1;  // the balance on the label, so that an unchanged one sets no text
};

}  // namespace mallowby
