// The character collection: a strip of the catalogue's characters to browse, a random unlock bought
// with coins, play with an unlocked character, and a rewarded advertisement that pays coins.
//
// Slot i of the strip shows entry i of the id list: the catalogue with "random" in front, so slot 0 is
// the random unlock. The unlocked ids ("ActivatedCharacters", in the order unlocked; the catalogue's
// first character by default) are reloaded at every showing; the price of the next random unlock
// ("CostRadomOpen": 500, doubling with every unlock bought here) is read once when the screen wakes and
// kept from then on. Whatever slot stands in the focus volume at the centre is the focused one, which
// sets the title and the buttons.
//
// The strip is sized from the catalogue: the scene sets the random slot (and may set more); when the
// screen starts, every catalogue character past the scene's slots gets a slot of its own, one scroll
// interval to the right of the last, wearing its player model, with a tap target that brings it to the
// centre. Adding a character to the catalogue needs no change to this screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/reactive/Reactive.h"
#include "game/economy/RewardReceiver.h"
#include "game/ui/UIController.h"

namespace mb {
class GameObject;
class Label;
class MeshRenderer;
}  // namespace mb

namespace mallowby {

class PageScrollRect;
class SelectableCharacter;

class UICharacterSelectController final : public UIController, public EarnCoinScreen {
 public:
  static void Describe(mb::TypeBuilder<UICharacterSelectController>& t);  // the scene-file fields and calls

  // The id list for a catalogue: a copy with "random" put first unless the catalogue already has it.
  static std::vector<std::string> IdListOf(const std::vector<std::string>& catalogue);

  // Reloads the unlocked list, dresses every slot, arms the focus volume, lays the strip out and
  // refreshes both buttons; the random-unlock button's look follows the balance while shown.
  void ShowCanvas() override;
  // Disarms the focus volume and puts the strip back on the random slot for the next showing.
  void HideCanvas() override;

  // A slot entered the focus volume.
  void focused(SelectableCharacter& sc);  // NOLINT(readability-identifier-naming): the slots' call
  // Charges the price and unlocks a locked character at random; nothing without the coins or with
  // every character unlocked.
  void TapGachaButton();
  // The focused character becomes the one played, on the stage at once; back home.
  void TapPlayButton();
  void BackToHome();
  // Scrolls the strip to the slot `go` in 0.5 s.
  void TapCharacter(mb::GameObject& go);
  // Asks for the earn-coins advertisement when one has loaded, and waits for the next one.
  void TapEarnCoin();
  void SuccessLoadAd() override;
  void FailLoadAd() override;
  // The advertisement granted its reward: the coins are paid.
  void SuccessReward() override;

  void UpdateButtonFirstPos();
  void UpdateCoin(int n);
  void NormalEarnCoinButton();
  void DisableEarnCoinButton();
  mb::Routine OpenCharacter(int value);

  // The strip's slots in order, the random slot first (for tests and tools).
  const std::vector<mb::Ref<mb::GameObject>>& Slots() const { return _characters; }

  const std::vector<std::string>& Ids() const { return _ids; }
  const std::vector<std::string>& ActivatedCharacters() const { return _activatedCharacters; }
  const std::string& SelectedId() const { return _selectedId; }
  int CostRandomOpen() const { return _costRandomOpen; }
  int AmountEarnCoin() const { return _amountEarnCoin; }

  void Awake() override;
  void Start() override;

 private:
  // Adds the slots the catalogue has and the scene lacks (see the top of the file).
  void BuildSlots();
  mb::GameObject* BuildSlot(const std::string& id, size_t index, float interval);
  // A slot's look: the body through its SelectableCharacter, and the model's other parts (ears, hats,
  // horns) in the locked colour too, so a locked character is a grey silhouette.
  void DressSlot(size_t index, bool unlocked);
  bool AllUnlocked() const;
  bool IsUnlocked(const std::string& id) const;
  // The random-unlock button's look and interactability for a balance.
  void UpdateGachaButton(int balance);
  void SetButtonLook(mb::GameObject* button, mb::Label* label, bool ready, mb::Color readyColor);

  // Scene-set.
  std::vector<mb::Ref<mb::GameObject>> _characters;
  mb::Ref<mb::GameObject> _focusCollision;
  mb::Ref<PageScrollRect> _pageScrollRect;
  mb::Ref<mb::Label> _characterTitle;
  mb::Ref<mb::Label> _ownedCoinText;
  mb::Ref<mb::Label> _buttonLabel;
  mb::Ref<mb::Label> _buttonLabelReward;
  mb::Ref<mb::GameObject> _buttonGacha;
  mb::Ref<mb::GameObject> _buttonPlay;
  mb::Ref<mb::GameObject> _buttonEarnCoin;
  mb::Color _normalButtonColor{0.94f, 0.42f, 0.61f, 1};
  mb::Color _rewardButtonColor{0.5f, 0.85f, 0.75f, 1};
  mb::Color _normalTextColor{1, 1, 1, 1};
  mb::Color _disableButtonColor{0.8f, 0.78f, 0.82f, 1};
  mb::Color _disableTextColor{0.95f, 0.94f, 0.96f, 1};
  // The locked look of the slots built from the catalogue.
  mb::Color _lockedColor{0.73f, 0.7f, 0.76f, 1};

  std::vector<std::string> _ids;
  std::vector<std::string> _activatedCharacters;
  std::string _selectedId;
  int _costRandomOpen = 500;
  int _amountEarnCoin = 1000;
  // Per slot, the model's parts besides the body with their own colours, restored when unlocked.
  struct DetailLook {
    mb::Ref<mb::MeshRenderer> renderer;
    mb::Color color;
  };
  std::vector<std::vector<DetailLook>> _details;
  // The balance subscription of the random-unlock button's look: one per showing, ended at the next.
  mb::Subscription _gachaLook;
};

}  // namespace mallowby
