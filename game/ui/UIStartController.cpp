// The home screen and its size upgrade.
#include "game/ui/UIStartController.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/Analytics.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "game/ui/UILevelSelectController.h"

namespace mallowby {

namespace {
// The price of going from level 1 to level 2; each later price is a power of two times this.
constexpr int kFirstSizeLevelCost = 500;
constexpr float kShowDelaySeconds = 0.25f;
const char* const kCoinTag = "<sprite=\"IconCoin\" index=0>";

// Leaves a label alone when its text would not change, and accepts a null label, so callers can
// refresh freely.
void SetTextIfChanged(mb::Label* label, const std::string& text) {
  if (label && label->text != text) label->SetText(text);
}
}  // namespace

void UIStartController::Describe(mb::TypeBuilder<UIStartController>& t) {
  t.Field("uiLevelSelectControllerl", &UIStartController::_uiLevelSelectControllerl);
  t.Field("textSizeLv", &UIStartController::_textSizeLv);
  t.Field("textSizeLvCost", &UIStartController::_textSizeLvCost);
  t.Field("badgeSkin", &UIStartController::_badgeSkin);
  t.Field("maxPlayerSize", &UIStartController::_maxPlayerSize);
  t.Method("TapPlayerSizeUp", &UIStartController::TapPlayerSizeUp);
  t.Method("TapCharacterSelect", &UIStartController::TapCharacterSelect);
}

// Size 1 gives 2^0 = 1 and costs 500; size 4 gives 8 and costs 4000; size 0 gives 0.5, which
// rounds to 0 and costs 0. Size 23 is the last whose product fits an int (4194304 x 500 =
// 2097152000); above it the multiplication wraps.
int UIStartController::SizeLevelCostOf(int size) {
  const float power = std::pow(2.0f, static_cast<float>(size) - 1.0f);
  // Reached from size 129 on, where 2^128 no longer fits a float.
  if (std::isinf(power)) return 0;
  const float rounded = std::nearbyint(power);  // the default rounding: halves to even
  // Beyond an int the float-to-int conversion yields the lowest int, and 500 times that wraps to 0.
  if (rounded >= 2147483648.0f) return 0;
  return CoinManager::WrapMul(static_cast<int>(rounded), kFirstSizeLevelCost);
}

void UIStartController::Start() {
  // A stored level reads at most kMaxPlayerSizeLevel, so a higher maximum could never be reached and
  // the last purchase would repeat forever.
  if (_maxPlayerSize > kMaxPlayerSizeLevel) {
    mb::Log::Warning("[UIStartController] maxPlayerSize " + std::to_string(_maxPlayerSize) +
                     " is above the highest stored size level; using " + std::to_string(kMaxPlayerSizeLevel));
    _maxPlayerSize = kMaxPlayerSizeLevel;
  }
  // The price comes before the text, because UpdateSizeText prints the cached price and does not
  // compute it.
  CalcSizeLevelCost(StoredPlayerScale());
  UpdateSizeText();
  // The callback holds a bare pointer to this controller, so the subscription is tied to the
  // controller's own lifetime.
  if (auto* coins = CoinManager::Instance())
    coins->OwnedCoin.Subscribe([this](const int& balance) { UpdateBadge(balance); }).AddTo(*this);
}

void UIStartController::ShowCanvas() {
  // One pending show at a time: a second show restarts the wait.
  StopRoutine(_showRoutine);
  _showRoutine = StartRoutine(ShowAfterDelay());
}

void UIStartController::HideCanvas() {
  UIController::HideCanvas();
  _isHide = false;
  StopRoutine(_showRoutine);
  // An empty handle leaves the next ShowCanvas no old routine to stop.
  _showRoutine = {};
}

mb::Routine UIStartController::ShowAfterDelay() {
  // The flag stays true after the canvas has shown, until HideCanvas clears it, so it means "not
  // hidden since the last show was asked for".
  _isHide = true;
  co_await mb::WaitForSeconds(kShowDelaySeconds);
  if (_isHide) UIController::ShowCanvas();
}

// Rereads the stored level but not the price: code that changes the stored level elsewhere must
// also call CalcSizeLevelCost, or the label keeps the old price.
void UIStartController::UpdatePanels() {
  if (auto* strip = _uiLevelSelectControllerl.Get()) strip->UpdatePanels();
  UpdateSizeText();
}

void UIStartController::CalcSizeLevelCost(int size) { _sizeLevelCost = SizeLevelCostOf(size); }

void UIStartController::UpdateSizeText() {
  const int level = StoredPlayerScale();
  // With a maximum of 10, level 3 shows the coin icon and 2000, and level 10 shows "Max".
  SetTextIfChanged(_textSizeLvCost.Get(), level < _maxPlayerSize ? kCoinTag + std::to_string(_sizeLevelCost) : "Max");
  SetTextIfChanged(_textSizeLv.Get(), std::to_string(level));
}

void UIStartController::TapPlayerSizeUp() {
  auto* coins = CoinManager::Instance();
  const int level = StoredPlayerScale();
  if (coins && coins->OwnedCoin.Value() >= _sizeLevelCost && level < _maxPlayerSize) {
    // Charged before CalcSizeLevelCost replaces the price with the next one. From level 3 with
    // 2500 coins, 2000 are taken, level 4 is stored and the cached price becomes 4000.
    coins->AddCoin(CoinManager::WrapMul(-1, _sizeLevelCost));
    if (auto* stage = StageManager::Instance()) stage->PlayerIncreaseSize(1);
    const int next = level + 1;
    SaveData::SetInt("PlayerScale", next);
    CalcSizeLevelCost(next);
    if (auto* analytics = GetWorld().Get<Analytics>()) {
      analytics->SizeUp(next, _sizeLevelCost);
      analytics->SetPropertySize(next);
    }
  }
  UpdateSizeText();
}

void UIStartController::TapCharacterSelect() {
  if (auto* pm = PlayManager::Instance()) pm->CharacterSelect();
}

// Runs from the balance subscription, so the badge is judged again when the balance is published,
// not when the list of unlocked characters changes.
void UIStartController::UpdateBadge(int balance) {
  mb::Image* badge = _badgeSkin.Get();
  if (!badge) return;
  // The list is read only when the price is covered: the balance changes at every coin of a run.
  bool lit = balance >= StoredCostRandomOpen();
  if (lit) {
    const auto* resources = ResourceManager::Instance();
    const size_t catalogue = resources ? resources->ids.size() : 0;
    // The default for a save without a list: the first catalogue character counts as unlocked.
    // With no catalogue the default is empty, and 0 against 0 leaves the badge off.
    std::vector<std::string> starter;
    if (catalogue > 0) starter.push_back(resources->ids[0]);
    // Compares counts, not ids: 3 unlocked of 12 lights the badge, 12 of 12 does not.
    lit = SaveData::Savedatabase().GetStringList("ActivatedCharacters", std::move(starter)).size() != catalogue;
  }
  if (badge->Enabled() != lit) badge->SetEnabled(lit);
}

}  // namespace mallowby
