// The game's component types, by the names scene and prefab files give them.
#pragma once

namespace mallowby {

// Adds every game component type to the component registry (the list is in GameTypes.cpp). The
// game's set-up calls it (GameSetup::Read, when a session starts), as does every tool, test and
// benchmark that loads game scenes without a session; later calls do nothing.
void RegisterGameTypes();

}  // namespace mallowby
