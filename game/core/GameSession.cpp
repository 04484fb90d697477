// The game session: the set-up, then the stores it owns.
#include "game/core/GameSession.h"

#include <utility>

namespace mallowby {

GameSession::GameSession(mb::World& world, const GameOptions& options) : GameSession(GameSetup::Read(world, options)) {}

GameSession::GameSession(GameSettings settings) : _stores(std::move(settings.save), std::move(settings.remote)) {}

}  // namespace mallowby
