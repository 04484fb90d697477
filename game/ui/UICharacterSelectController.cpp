// The character collection screen.
#include "game/ui/UICharacterSelectController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/core/Analytics.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "game/ui/PageScrollRect.h"
#include "game/ui/PressButton.h"
#include "game/ui/SelectableCharacter.h"

namespace mallowby {

namespace {
const char* const kRandomId = "random";
// The tags sit directly in front of or behind a number in the same label, so kVideoTag brings its
// own leading space: "+1000" becomes "+1000 " and the icon.
const char* const kCoinTag = "<sprite=\"IconCoin\" index=0>";
const char* const kVideoTag = " <sprite=\"IconVideoAds\" index=0>";
constexpr float kTapScrollSeconds = 0.5f;
constexpr float kUnlockScrollSeconds = 1.5f;
// Must stay equal to kUnlockScrollSeconds: OpenCharacter waits this long from the tap, so the
// reveal begins as the strip comes to rest on the new character. A shorter wait would play it
// while the slot is still on its way.
constexpr double kUnlockRevealSeconds = 1.5;
// The unlock animation's shrink to nothing (SelectableCharacter::ActiveAnimate): the model's parts
// take their own colours back while it is invisible.
constexpr double kUnlockShrinkSeconds = 1.0;

// A built slot: small and set back like every unselected slot, its model standing on the slot's floor
// and turned a little towards the light. In the slot's units.
constexpr float kSlotScale = 20;
const mb::Vec3 kModelPosition{0, -0.5f, 0};
const mb::Vec3 kModelTurn{0, 10, 0};
constexpr float kModelScale = 4.0f;
// Where nothing in the scene says otherwise: the tap target's size in canvas units.
const mb::Vec2 kTapSize{320, 560};

// Gives #RRGGBBAA for a prefab's text. The clamp keeps each channel to two digits, since a value
// above 1 could need three. Rounding is to nearest with halves going up: 0.5 is 127.5, so 128,
// written 80.
std::string Hex(mb::Color c) {
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return text;
}

// Wraps a string as a JSON literal for the prefab texts below. Quote and backslash are the
// characters escaped, so a"b comes out as "a\"b"; the rest pass through unchanged.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// %g keeps six significant digits and drops trailing zeros: 20 gives "20" and -0.5 gives "-0.5".
// Very large values turn to exponent form, which JSON also reads.
std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

void SetLayerInChildren(mb::GameObject& g, int layer) {
  g.SetLayer(layer);
  for (mb::Transform* child : g.GetTransform().Children()) SetLayerInChildren(child->GetGameObject(), layer);
}

// The strip shows models standing still: a model's effects (walking dust) stay off.
void SwitchOffEffects(mb::GameObject& g) {
  // Switching off the object that holds the effect covers its whole subtree, so the walk stops
  // there and goes on only through objects without one.
  if (g.GetComponent<mb::ParticleSystem>()) {
    g.SetActive(false);
    return;
  }
  for (mb::Transform* child : g.GetTransform().Children()) SwitchOffEffects(child->GetGameObject());
}

// Accepts a null label, so callers can pass an unset reference. Comparing first spares a SetText
// when the same slot is focused or the same price is shown again.
void SetTextIfChanged(mb::Label* label, const std::string& text) {
  if (label && label->text != text) label->SetText(text);
}

void SetActive(const mb::Ref<mb::GameObject>& object, bool active) {
  if (mb::GameObject* g = object.Get(); g && g->ActiveSelf() != active) g->SetActive(active);
}

// The coloured face of a button: its first child's image (the part that sinks while pressed), or the
// button's own image when the face has none.
mb::Image* FaceImageOf(mb::GameObject& button) {
  const auto& children = button.GetTransform().Children();
  if (!children.empty())
    if (auto* image = children.front()->GetGameObject().GetComponent<mb::Image>()) return image;
  return button.GetComponent<mb::Image>();
}
}  // namespace

void UICharacterSelectController::Describe(mb::TypeBuilder<UICharacterSelectController>& t) {
  // The strings are the names by which scene files set these members and call these methods, so
  // renaming one here means changing the scenes too. The price and the unlocked list are absent
  // because they come from the save.
  t.Field("characters", &UICharacterSelectController::_characters);
  t.Field("focusCollision", &UICharacterSelectController::_focusCollision);
  t.Field("pageScrollRect", &UICharacterSelectController::_pageScrollRect);
  t.Field("characterTitle", &UICharacterSelectController::_characterTitle);
  t.Field("ownedCoinText", &UICharacterSelectController::_ownedCoinText);
  t.Field("buttonLabel", &UICharacterSelectController::_buttonLabel);
  t.Field("buttonLabelReward", &UICharacterSelectController::_buttonLabelReward);
  t.Field("buttonGacha", &UICharacterSelectController::_buttonGacha);
  t.Field("buttonPlay", &UICharacterSelectController::_buttonPlay);
  t.Field("buttonEarnCoin", &UICharacterSelectController::_buttonEarnCoin);
  t.Field("normalButtonColor", &UICharacterSelectController::_normalButtonColor);
  t.Field("rewardButtonColor", &UICharacterSelectController::_rewardButtonColor);
  t.Field("normalTextColor", &UICharacterSelectController::_normalTextColor);
  t.Field("disableButtonColor", &UICharacterSelectController::_disableButtonColor);
  t.Field("disableTextColor", &UICharacterSelectController::_disableTextColor);
  t.Field("amountEarnCoin", &UICharacterSelectController::_amountEarnCoin);
  t.Field("lockedColor", &UICharacterSelectController::_lockedColor);
  t.Method("TapGachaButton", &UICharacterSelectController::TapGachaButton);
  t.Method("TapPlayButton", &UICharacterSelectController::TapPlayButton);
  t.Method("BackToHome", &UICharacterSelectController::BackToHome);
  t.Method("TapEarnCoin", &UICharacterSelectController::TapEarnCoin);
}

std::vector<std::string> UICharacterSelectController::IdListOf(const std::vector<std::string>& catalogue) {
  std::vector<std::string> ids = catalogue;
  // {"cat", "dog"} becomes {"random", "cat", "dog"}. Applying it to its own result changes
  // nothing, so BuildSlots and ShowCanvas, which each derive the list, agree on which id belongs
  // to slot i.
  if (std::find(ids.begin(), ids.end(), kRandomId) == ids.end()) ids.insert(ids.begin(), kRandomId);
  return ids;
}

void UICharacterSelectController::Awake() { _costRandomOpen = StoredCostRandomOpen(); }

void UICharacterSelectController::Start() {
  if (auto* coins = CoinManager::Instance())
    coins->OwnedCoin.Subscribe([this](const int& n) { UpdateCoin(n); }).AddTo(*this);
  // Has to run before InitializeScroll, which takes the slot count and the distance between slots
  // 0 and 1; in a scene with the random slot alone, slot 1 exists only after this call.
  BuildSlots();
  if (_characters.size() > 1) {
    mb::GameObject* first = _characters[0].Get();
    mb::GameObject* second = _characters[1].Get();
    if (auto* scroll = _pageScrollRect.Get(); scroll && first && second)
      scroll->InitializeScroll(static_cast<int>(_characters.size()),
                               second->GetTransform().LocalPosition().x - first->GetTransform().LocalPosition().x);
  }
  // Passes the screen both as a component and as the receiver of SuccessLoadAd, FailLoadAd and
  // SuccessReward, through which the advertisement's outcome comes back.
  if (auto* ads = AdManager::Instance()) ads->RegisterCharacterSelect(*this, *this);
}

void UICharacterSelectController::ShowCanvas() {
  UIController::ShowCanvas();
  const auto* resources = ResourceManager::Instance();
  _ids = IdListOf(resources ? resources->ids : std::vector<std::string>{});
  std::vector<std::string> starter;
  // Entry 0 is "random", so the catalogue's first character is entry 1. It is only the default for
  // a save without a list; with an empty catalogue the default stays empty.
  if (_ids.size() > 1) starter.push_back(_ids[1]);
  _activatedCharacters = SaveData::Savedatabase().GetStringList("ActivatedCharacters", std::move(starter));

  if (_characters.size() != _ids.size())
    mb::Log::Warning("[UICharacterSelectController] " + std::to_string(_characters.size()) + " slots for " +
                     std::to_string(_ids.size()) + " ids; the extra ones show nothing");
  // Slots beyond the id list are dressed as locked; the bounds test comes first so that _ids[i] is
  // not read past its end.
  for (size_t i = 0; i < _characters.size(); ++i) DressSlot(i, i < _ids.size() && IsUnlocked(_ids[i]));
  SetActive(_focusCollision, true);
  if (mb::GameObject* self = &GetGameObject())
    if (auto* scroll = self->GetComponentInChildren<PageScrollRect>()) scroll->ResetSize();
  // The label's price and the button states are set here for the random slot, where HideCanvas
  // left the strip. From then on focused() decides which of the two buttons shows.
  UpdateButtonFirstPos();
  NormalEarnCoinButton();
  SetActive(_buttonGacha, true);
  SetActive(_buttonPlay, false);

  // Ends the previous showing's subscription before making a new one; otherwise every reopening
  // would add another callback doing the same work on each balance change.
  _gachaLook.Dispose();
  if (auto* coins = CoinManager::Instance()) {
    _gachaLook = coins->OwnedCoin.Subscribe([this](const int& balance) { UpdateGachaButton(balance); });
    _gachaLook.AddTo(*this);
  }
}

// The balance subscription is left running: ShowCanvas replaces it, and until then the hidden
// button simply keeps its look up to date.
void UICharacterSelectController::HideCanvas() {
  UIController::HideCanvas();
  SetActive(_focusCollision, false);
  if (auto* scroll = _pageScrollRect.Get()) scroll->ResetContentPos();
}

bool UICharacterSelectController::IsUnlocked(const std::string& id) const {
  return std::find(_activatedCharacters.begin(), _activatedCharacters.end(), id) != _activatedCharacters.end();
}

// A count test, as the unlock itself keeps the list free of repeats.
bool UICharacterSelectController::AllUnlocked() const {
  // One is taken off for "random", which is never bought: with four ids, three unlocked characters
  // make the collection complete. The empty test comes first because size() - 1 on an empty list
  // would wrap to a huge number.
  return !_ids.empty() && _activatedCharacters.size() == _ids.size() - 1;
}

// Walks the whole strip so that exactly the slot passed in ends up selected and the others are
// unselected. Afterwards _selectedId is the id TapPlayButton will use, or empty if the slot has no
// id or is not in the strip.
void UICharacterSelectController::focused(SelectableCharacter& sc) {
  _selectedId.clear();
  int focusedIndex = -1;
  for (size_t i = 0; i < _characters.size(); ++i) {
    mb::GameObject* slot = _characters[i].Get();
    auto* each = slot ? slot->GetComponent<SelectableCharacter>() : nullptr;
    if (!each) continue;
    if (each == &sc) {
      each->Select();
      SetTextIfChanged(_characterTitle.Get(), each->Title());
      if (i < _ids.size()) _selectedId = _ids[i];
      focusedIndex = static_cast<int>(i);
    } else {
      each->Unselect();
    }
  }
  // Slot 0 offers the random unlock while something is still locked. Any other slot hides that
  // offer and shows play if its character is unlocked, so a locked one shows neither button.
  if (focusedIndex == 0) {
    const bool offer = !AllUnlocked();
    SetActive(_buttonGacha, offer);
    SetActive(_buttonPlay, false);
    // An unlock bought since the label was last written has doubled the price, so the text is
    // refreshed whenever the offer comes back.
    if (offer) UpdateButtonFirstPos();
  } else {
    SetActive(_buttonGacha, false);
    SetActive(_buttonPlay, !_selectedId.empty() && IsUnlocked(_selectedId));
  }
}

void UICharacterSelectController::TapGachaButton() {
  auto* coins = CoinManager::Instance();
  // A balance equal to the price is enough, the same test that UpdateGachaButton uses for the
  // button's look.
  if (!coins || coins->OwnedCoin.Value() < _costRandomOpen) return;
  bool anyLocked = false;
  // Starts at 1 to leave out "random". A full collection is an ordinary case and returns silently,
  // unlike the missing-slot case below, which logs.
  for (size_t i = 1; i < _ids.size(); ++i) anyLocked = anyLocked || !IsUnlocked(_ids[i]);
  if (!anyLocked) return;

  // Only ids that have a slot can be drawn: a scene with fewer slots than the catalogue cannot
  // unlock the ids past them, and a tap that can unlock nothing must cost nothing.
  const int slots = static_cast<int>(std::min(_characters.size(), _ids.size()));
  bool drawable = false;
  for (int i = 1; i < slots; ++i) drawable = drawable || !IsUnlocked(_ids[static_cast<size_t>(i)]);
  if (!drawable) {
    mb::Log::Warning("[UICharacterSelectController] No slot shows a locked character; nothing to unlock");
    return;
  }

  // Reports the price actually paid, so it has to come before the doubling.
  if (auto* analytics = GetWorld().Get<Analytics>()) analytics->PlayGacha(_costRandomOpen);
  // The stored price is bounded, so doubling it stays far inside an int.
  _costRandomOpen *= 2;
  SaveData::SetInt("CostRadomOpen", _costRandomOpen);
  // Charged after the doubling so that whoever hears the new balance compares it with the next
  // price. With 1200 coins and a price of 500, the price becomes 1000, half of it is charged, and
  // the 700 left show the button as not ready. The other order would compare 700 with 500.
  coins->AddCoin(-(_costRandomOpen / 2));

  // Slot 1 is taken without a draw if it is still locked. Otherwise indices are redrawn until a
  // locked one comes up; the drawable check above is what guarantees there is one, and without it
  // this loop could run forever.
  int index = 1;
  while (IsUnlocked(_ids[static_cast<size_t>(index)])) index = GetWorld().GetRandom().Range(1, slots);

  // The draw only stops on a locked id, which keeps the list free of repeats as AllUnlocked needs.
  // The whole list is stored at once, before the animation, so the purchase does not depend on the
  // routine finishing.
  _activatedCharacters.push_back(_ids[static_cast<size_t>(index)]);
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", _activatedCharacters);
  if (auto* scroll = _pageScrollRect.Get()) scroll->ScrollTo(index, kUnlockScrollSeconds);
  SetActive(_buttonPlay, true);
  SetActive(_buttonGacha, false);
  StartRoutine(OpenCharacter(index));
}

// Plays the reveal after the purchase is already settled: 1.5 s for the scroll, then the
// animation, and 1 s later, with the model shrunk to nothing, DressSlot swaps grey for its own
// colours. The slot is looked up only after the first wait and may be gone by then.
mb::Routine UICharacterSelectController::OpenCharacter(int value) {
  co_await mb::WaitForSeconds(kUnlockRevealSeconds);
  if (value < 0 || static_cast<size_t>(value) >= _characters.size()) co_return;
  mb::GameObject* slot = _characters[static_cast<size_t>(value)].Get();
  auto* sc = slot ? slot->GetComponent<SelectableCharacter>() : nullptr;
  if (!sc) co_return;
  sc->ActiveAnimate();
  co_await mb::WaitForSeconds(kUnlockShrinkSeconds);
  DressSlot(static_cast<size_t>(value), true);
}

void UICharacterSelectController::BuildSlots() {
  const auto* resources = ResourceManager::Instance();
  mb::GameObject* first = _characters.empty() ? nullptr : _characters[0].Get();
  if (!resources || !first || !first->GetTransform().Parent()) {
    if (!first) mb::Log::Error("[UICharacterSelectController] The strip has no random slot to build on");
    return;
  }
  // Distance between neighbouring slots, measured from the scene's first two when both exist. A
  // scene with only the random slot falls back on the scroll's own interval.
  float interval = 0;
  if (_characters.size() > 1 && _characters[1].Get())
    interval = _characters[1]->GetTransform().LocalPosition().x - first->GetTransform().LocalPosition().x;
  else if (auto* scroll = _pageScrollRect.Get())
    interval = scroll->Interval();
  const std::vector<std::string> ids = IdListOf(resources->ids);
  for (size_t i = _characters.size(); i < ids.size(); ++i) {
    mb::GameObject* slot = BuildSlot(ids[i], i, interval);
    // Stops instead of skipping, because slot i must show id i. If id 3 cannot be built, adding id
    // 4 next would put it at position 3 and shift every later character by one.
    if (!slot) break;
    _characters.emplace_back(slot);
  }
  // The parts to grey out while a character is locked; the random slot's gift keeps its colours.
  _details.assign(_characters.size(), {});
  for (size_t i = 1; i < _characters.size(); ++i) {
    mb::GameObject* slot = _characters[i].Get();
    if (!slot) continue;
    std::vector<mb::MeshRenderer*> renderers;
    slot->GetComponentsInChildren<mb::MeshRenderer>(renderers, true);
    // The body is left out of the list since SelectableCharacter colours it; BuildSlot finds it
    // with the same lookup.
    const mb::MeshRenderer* body = slot->GetComponentInChildren<mb::MeshRenderer>(true);
    for (mb::MeshRenderer* r : renderers)
      if (r != body) _details[i].push_back({mb::Ref<mb::MeshRenderer>(r), r->color});
  }
}

mb::GameObject* UICharacterSelectController::BuildSlot(const std::string& id, size_t index, float interval) {
  mb::World& world = GetWorld();
  const auto* resources = ResourceManager::Instance();
  mb::Transform& row = *_characters[0]->GetTransform().Parent();
  const mb::Prefab& model = resources->GetPlayer(id);
  if (!model) return nullptr;

  // The model is made under a switched-off holder so that nothing of it wakes before it stands on its
  // slot: the slot finds its body when it wakes.
  mb::GameObject* holder = world.CreateGameObject("SlotHolder", &row);
  holder->SetActive(false);
  mb::GameObject* figure = world.Instantiate(model, &holder->GetTransform());
  const mb::MeshRenderer* body = figure ? figure->GetComponentInChildren<mb::MeshRenderer>(true) : nullptr;
  if (!figure || !body) {
    mb::Log::Error("[UICharacterSelectController] The player model of \"" + id + "\" has no body to show");
    world.Destroy(holder);
    return nullptr;
  }

  // Measured from the random slot, not from the previous one: with an interval of 5, slot 3 stands
  // 15 to its right.
  const mb::Vec3 at = _characters[0]->GetTransform().LocalPosition() + mb::Vec3{interval * static_cast<float>(index), 0, 0};
  const std::string slotName = "CharacterSlot." + id;
  // The slot starts inactive so that it wakes only at SetActive(true) below, once the model is
  // under it. The body's current colour becomes the unlocked look and _lockedColor the locked one.
  world.Assets().AddPrefabText(
      slotName, "{\"name\": " + Quoted(id) + ", \"layer\": \"UI\", \"active\": false, \"transform\": {\"position\": [" +
                    Number(at.x) + ", " + Number(at.y) + ", " + Number(at.z) + "], \"scale\": " + Number(kSlotScale) +
                    "}, \"components\": [{\"type\": \"SelectableCharacter\", \"title\": " + Quoted(id) +
                    ", \"defaultMaterial\": " + Quoted(Hex(body->color)) + ", \"disableMaterial\": " +
                    Quoted(Hex(_lockedColor)) + "}, {\"type\": \"BoxCollider\", \"size\": [2, 2, 2]}]}");
  mb::GameObject* slot = world.Instantiate(world.LoadPrefab(slotName), &row);
  if (!slot) {
    world.Destroy(holder);
    return nullptr;
  }
  mb::Transform& ft = figure->GetTransform();
  // The figure has to leave the holder before the holder is destroyed, or it would go with it.
  // Position, turn and scale are then set in the slot's own space.
  ft.SetParent(&slot->GetTransform(), false);
  ft.SetLocalPosition(kModelPosition);
  ft.SetLocalEulerAngles(kModelTurn);
  ft.SetLocalScale(mb::Vec3::One() * kModelScale);
  figure->SetName("Model");
  SetLayerInChildren(*figure, world.Layers().IndexOf("UI"));
  // Done while the slot is still inactive, so that no effect gets to run before it is switched
  // off.
  SwitchOffEffects(*figure);
  world.Destroy(holder);
  slot->SetActive(true);

  // Its tap target: beside the random slot's, one interval on per slot.
  mb::GameObject* taps = row.GetGameObject().Find("Taps");
  // Without a "Taps" object the slot is still complete and can be scrolled to; it just has no
  // target to tap.
  if (!taps) return slot;
  mb::Vec2 tapAt{interval * static_cast<float>(index), 0};
  mb::Vec2 tapSize = kTapSize;
  // The random slot's tap target shares that slot's name. Its position and size are the pattern
  // for the new one; if it is missing, kTapSize and an offset from zero stand in.
  if (mb::GameObject* firstTap = taps->Find(_characters[0]->Name()))
    if (auto* rt = firstTap->GetComponent<mb::RectTransform>()) {
      tapAt = rt->anchoredPosition + mb::Vec2{interval * static_cast<float>(index), 0};
      tapSize = rt->sizeDelta;
    }
  const std::string tapName = "CharacterTap." + id;
  // The white image has zero alpha, so the target covers the slot without being seen, and a
  // pressedScale of 1 keeps it from shrinking under the finger.
  world.Assets().AddPrefabText(
      tapName, "{\"name\": " + Quoted(id) +
                   ", \"components\": [{\"type\": \"RectTransform\", \"anchorMin\": [0, 1], \"anchorMax\": [0, 1], "
                   "\"pivot\": [0.5, 0.5], \"anchoredPosition\": [" +
                   Number(tapAt.x) + ", " + Number(tapAt.y) + "], \"sizeDelta\": [" + Number(tapSize.x) + ", " +
                   Number(tapSize.y) +
                   "]}, {\"type\": \"Image\", \"sprite\": \"White\", \"color\": \"#FFFFFF00\"}, {\"type\": \"Button\", "
                   "\"pressedScale\": 1}]}");
  if (mb::GameObject* tap = world.Instantiate(world.LoadPrefab(tapName), &taps->GetTransform()))
    if (auto* button = tap->GetComponent<mb::Button>()) {
      // The listener keeps a reference and resolves it at each tap, so a slot that no longer
      // resolves makes the tap do nothing.
      mb::Ref<SelectableCharacter> target(slot->GetComponent<SelectableCharacter>());
      button->onClick.AddListener([target](bool) {
        if (auto* sc = target.Get()) sc->TapCharacter();
      });
    }
  return slot;
}

void UICharacterSelectController::DressSlot(size_t index, bool unlocked) {
  mb::GameObject* slot = index < _characters.size() ? _characters[index].Get() : nullptr;
  auto* sc = slot ? slot->GetComponent<SelectableCharacter>() : nullptr;
  if (!sc) return;
  sc->Active(unlocked);
  // _details is filled in BuildSlots; before that, or if it returned early, only the body follows
  // the locked state.
  if (index >= _details.size()) return;
  for (const DetailLook& part : _details[index])
    if (auto* r = part.renderer.Get()) r->color = unlocked ? part.color : sc->DisableMaterial();
}

void UICharacterSelectController::TapPlayButton() {
  // The play button shows as soon as an unlock is bought, while the strip still scrolls past other
  // slots to the new character: a press before it lands must not store the random slot or a locked
  // character as the one to play.
  if (_selectedId.empty() || !IsUnlocked(_selectedId)) return;
  if (auto* analytics = GetWorld().Get<Analytics>()) {
    analytics->SelectCharacter(_selectedId);
    analytics->SetPropertyCharacter(_selectedId);
  }
  // Stored first for later runs, then applied to the stage and to a player already standing on it,
  // so the change shows without a reload. Each manager may be absent.
  SaveData::SetString("CurrentCharacter", _selectedId);
  if (auto* stage = StageManager::Instance()) {
    stage->ChangeCharacters(_selectedId);
    if (StagePlayer* player = stage->GetPlayerController()) player->ChangeCharacter(_selectedId);
  }
  if (auto* pm = PlayManager::Instance()) pm->Home();
}

void UICharacterSelectController::BackToHome() {
  if (auto* pm = PlayManager::Instance()) pm->Home();
}

void UICharacterSelectController::TapCharacter(mb::GameObject& go) {
  // Matches by object identity; an object that is not in the strip is ignored.
  for (size_t i = 0; i < _characters.size(); ++i)
    if (_characters[i].Get() == &go) {
      if (auto* scroll = _pageScrollRect.Get()) scroll->ScrollTo(static_cast<int>(i), kTapScrollSeconds);
      return;
    }
}

void UICharacterSelectController::TapEarnCoin() {
  auto* ads = AdManager::Instance();
  if (!ads || !ads->LoadedEarnCoinRewardAd()) return;
  if (auto* analytics = GetWorld().Get<Analytics>()) analytics->EarnCoin();
  ads->ShowAd(AdName::EarnCoin);
  // Blocks a second request until SuccessLoadAd or the next showing enables the button again. No
  // coins are paid here; that waits for SuccessReward.
  DisableEarnCoinButton();
}

void UICharacterSelectController::SuccessLoadAd() { NormalEarnCoinButton(); }
void UICharacterSelectController::FailLoadAd() { DisableEarnCoinButton(); }

void UICharacterSelectController::SuccessReward() {
  if (auto* coins = CoinManager::Instance()) coins->AddCoin(_amountEarnCoin);
  if (auto* analytics = GetWorld().Get<Analytics>()) analytics->GotCoin(_amountEarnCoin);
}

// Writes the current price behind the coin icon and moves nothing. It has to be called again after
// the price changes.
void UICharacterSelectController::UpdateButtonFirstPos() {
  SetTextIfChanged(_buttonLabel.Get(), kCoinTag + std::to_string(_costRandomOpen));
}

void UICharacterSelectController::UpdateCoin(int n) {
  if (mb::Label* label = _ownedCoinText.Get()) label->SetTextWithNumber(kCoinTag, n);
}

// Keeps a button's interactability, face colour and text colour in step. When not ready,
// readyColor is ignored and the shared disabled colours apply. Button and label may each be null.
void UICharacterSelectController::SetButtonLook(mb::GameObject* button, mb::Label* label, bool ready,
                                                mb::Color readyColor) {
  if (button) {
    if (auto* press = button->GetComponent<PressButton>()) press->interactable = ready;
    if (mb::Image* image = FaceImageOf(*button)) image->color = ready ? readyColor : _disableButtonColor;
  }
  if (label) label->color = ready ? _normalTextColor : _disableTextColor;
}

void UICharacterSelectController::NormalEarnCoinButton() {
  // With the default amount the text reads "+1000" followed by the video icon. It is rewritten
  // each time because DisableEarnCoinButton replaces it with the loading text.
  SetTextIfChanged(_buttonLabelReward.Get(), "+" + std::to_string(_amountEarnCoin) + kVideoTag);
  SetButtonLook(_buttonEarnCoin.Get(), _buttonLabelReward.Get(), true, _rewardButtonColor);
}

void UICharacterSelectController::DisableEarnCoinButton() {
  SetTextIfChanged(_buttonLabelReward.Get(), "Ad Loading...");
  SetButtonLook(_buttonEarnCoin.Get(), _buttonLabelReward.Get(), false, _rewardButtonColor);
}

void UICharacterSelectController::UpdateGachaButton(int balance) {
  SetButtonLook(_buttonGacha.Get(), _buttonLabel.Get(), balance >= _costRandomOpen, _normalButtonColor);
}

}  // namespace mallowby
