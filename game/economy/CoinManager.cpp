// The coin ledger.
#include "game/economy/CoinManager.h"

#include "engine/core/Serialization.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

MB_REGISTER_COMPONENT(CoinManager, [](mb::TypeBuilder<CoinManager>& t) { t.Field("priceSkip", &CoinManager::_priceSkip); });

void CoinManager::Start() {
  OwnedCoin = SaveData::GetInt("OwnedCoin", 0);
  OwnedCoin.Subscribe([](const int& coins) { SaveData::SetInt("OwnedCoin", coins); }).AddTo(*this);
}

}  // namespace mallowby
