// Names of the play states, for log lines.
#include "game/base/GameState.h"

namespace mallowby {

const char* GameStateName(GameState state) {
  switch (state) {
    case GameState::Loading: return "Loading";
    case GameState::Menu: return "Menu";
    case GameState::Playing: return "Playing";
    case GameState::Goal: return "Goal";
    case GameState::Success: return "Success";
    case GameState::GameOver: return "GameOver";
    case GameState::CharacterSelect: return "CharacterSelect";
  }
  return "Unknown";
}

}  // namespace mallowby
