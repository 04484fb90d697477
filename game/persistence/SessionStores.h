// The game-wide stores of one game session: the save store (its configuration, and the store opened
// on first use), the remote-settings client and the options of its fetch. The game session
// (game/core/GameSession.h) owns one; while it lives it is the current one, and the static call sites
// the game uses (SaveData, RemoteSettings::Client, GameSetup::RemoteOptions) reach it.
//
// With no session alive those call sites still work, on stores of their own: one error line, a save
// store in memory only, a remote client that never fetched (every read its default) and no fetch
// address. A session that starts afterwards drops them.
#pragma once

#include <memory>

#include "game/persistence/SaveData.h"
#include "game/platform/RemoteConfigClient.h"

namespace mallowby {

class SessionStores {
 public:
  // Becomes the current stores; the bad values reported by the bounded reads are forgotten, so the
  // session reports its own.
  SessionStores(SaveDataConfig save, RemoteConfigOptions remote);
  // Saves a store that changed since its last save, ends the remote fetch (waits for its thread) and
  // hands the call sites back to the stores that were current before (none, outside nested tests).
  ~SessionStores();
  SessionStores(const SessionStores&) = delete;
  SessionStores& operator=(const SessionStores&) = delete;

  // The current session's stores, or null.
  static SessionStores* Current();
  // The current session's stores, or the stand-in ones when no session lives (one error line when
  // they are made).
  static SessionStores& Active();

  // The save store, opened (and its file loaded) on first use.
  SaveDataBase& Save();
  const SaveDataConfig& SaveConfig() const { return _saveConfig; }
  // Forgets the changes made since the last save, so that the end of the session writes nothing:
  // what a process killed at this point leaves behind.
  void DiscardUnsavedChanges();

  RemoteConfigClient& Remote() { return *_remote; }
  const RemoteConfigOptions& RemoteOptions() const { return _remoteOptions; }

 private:
  struct StandIn {};
  explicit SessionStores(StandIn);

  SaveDataConfig _saveConfig;
  std::unique_ptr<SaveDataBase> _save;
  RemoteConfigOptions _remoteOptions;
  std::unique_ptr<RemoteConfigClient> _remote;
  SessionStores* _previous = nullptr;
  bool _registered = false;
};

}  // namespace mallowby
