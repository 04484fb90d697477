// One game session: the game-wide state an entry point keeps beside mb::Engine for as long as the
// game runs (the save store, the remote-settings client and the setup options), so that a test can
// build a fresh world and session, run them and throw both away. The game's code keeps its static
// call sites (SaveData::GetInt, RemoteSettings::Client(), GameSetup::RemoteOptions(), ...), which
// reach the session that lives.
//
//   mb::Engine engine(...);            // AppInfo: asset and data directories, development flag
//   mallowby::GameSession session(engine.GetWorld(), options);
//   ... frames ...
//   // the engine's world goes first: its objects may still save through the session as they go
#pragma once

#include "game/core/GameSetup.h"
#include "game/persistence/SessionStores.h"

namespace mb {
class World;
}

namespace mallowby {

class GameSession {
 public:
  // Sets the game up for `world` (GameSetup::Read) and makes this the current session. Nothing is
  // read from the data directory yet: the save file is loaded at the store's first use.
  explicit GameSession(mb::World& world, const GameOptions& options = {});
  // Saves a store changed since its last save, waits for a remote fetch still under way, and leaves
  // no session current. End it after the engine's world (see above).
  ~GameSession() = default;
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  SessionStores& Stores() { return _stores; }
  const SessionStores& Stores() const { return _stores; }

 private:
  explicit GameSession(GameSettings settings);

  SessionStores _stores;
};

}  // namespace mallowby
