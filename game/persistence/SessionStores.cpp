// The stores of the current game session, and the stand-ins for when none lives.
#include "game/persistence/SessionStores.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

namespace {

// Sessions start and end on the main thread, as the call sites run.
SessionStores* gCurrent = nullptr;

// The stand-ins write nothing, even when something changed in them: they have no data directory.
struct DropStandIn {
  void operator()(SessionStores* s) const {
    s->DiscardUnsavedChanges();
    delete s;
  }
};
std::unique_ptr<SessionStores, DropStandIn>& StandInStores() {
  static std::unique_ptr<SessionStores, DropStandIn> stores;
  return stores;
}

}  // namespace

SessionStores::SessionStores(SaveDataConfig save, RemoteConfigOptions remote)
    : _saveConfig(std::move(save)),
      _remoteOptions(std::move(remote)),
      _remote(std::make_unique<RemoteConfigClient>()),
      _previous(gCurrent),
      _registered(true) {
  if (_previous) mb::Log::Error("[GameSession] A session started while another one lives; it takes over until it ends");
  gCurrent = this;
  StandInStores().reset();
  ForgetStoredValueWarnings();
}

SessionStores::SessionStores(StandIn) : _remote(std::make_unique<RemoteConfigClient>()) {}

SessionStores::~SessionStores() {
  _save.reset();    // saves itself when it changed since its last save
  _remote.reset();  // joins a fetch still under way
  if (!_registered) return;
  if (gCurrent == this) {
    gCurrent = _previous;
  } else {
    // Ended before a session started after it: that one hands back to ours.
    for (SessionStores* s = gCurrent; s; s = s->_previous)
      if (s->_previous == this) s->_previous = _previous;
  }
  ForgetStoredValueWarnings();
}

SessionStores* SessionStores::Current() { return gCurrent; }

SessionStores& SessionStores::Active() {
  if (gCurrent) return *gCurrent;
  auto& standIn = StandInStores();
  if (!standIn) {
    mb::Log::Error(
        "[GameSession] Used with no game session; values stay in memory and remote settings keep their defaults");
    standIn.reset(new SessionStores(StandIn{}));
  }
  return *standIn;
}

SaveDataBase& SessionStores::Save() {
  if (!_save) {
    std::string dir = _saveConfig.directory;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    _save = std::make_unique<SaveDataBase>(dir, _saveConfig.company + "." + _saveConfig.product + ".savedata.json",
                                           Crypt(_saveConfig.cipherKey, _saveConfig.cipherIv));
  }
  return *_save;
}

void SessionStores::DiscardUnsavedChanges() {
  if (_save) _save->MarkClean();
}

}  // namespace mallowby
