// The coin ledger.
#include "game/economy/CoinManager.h"

#include <cstdint>

#include "engine/core/Serialization.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

void CoinManager::Describe(mb::TypeBuilder<CoinManager>& t) { t.Field("priceSkip", &CoinManager::priceSkip); }

int CoinManager::WrapAdd(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int CoinManager::WrapMul(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

void CoinManager::AddCoin(int value) { OwnedCoin = WrapAdd(OwnedCoin.Value(), value); }

void CoinManager::StartGame() {
  earnedCoin = 0;
  bonusRate = 1;
}

void CoinManager::GetBonus() {
  OwnedCoin = WrapAdd(WrapAdd(OwnedCoin.Value(), CalcBonusCoin()), WrapMul(-1, earnedCoin));
}

void CoinManager::GetTwiceCoin() { OwnedCoin = WrapAdd(OwnedCoin.Value(), CalcBonusCoin()); }

int CoinManager::CalcBonusCoin() const { return WrapMul(earnedCoin, bonusRate); }

void CoinManager::Skip() { OwnedCoin = WrapAdd(OwnedCoin.Value(), WrapMul(-1, priceSkip)); }

void CoinManager::Start() {
  OwnedCoin = StoredOwnedCoin();
  // Every published value (the current one at once, then each change) reaches the store in memory;
  // the file follows at the store's own moments.
  OwnedCoin.Subscribe([](const int& coins) { SaveData::SetInt("OwnedCoin", coins); }).AddTo(*this);
}

}  // namespace mallowby
