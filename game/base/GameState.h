// The play states and the one record that carries each change (current and previous state).
#pragma once

namespace mallowby {

enum class GameState { Loading = 0, Menu = 1, Playing = 2, Goal = 3, Success = 4, GameOver = 5, CharacterSelect = 6 };

// The state's name as declared ("Menu"); "Unknown" for values outside the enumeration.
const char* GameStateName(GameState state);

class State {
 public:
  State() = default;
  State(GameState current, GameState previous) : CurrentGameState(current), PreviousGameState(previous) {}
  GameState CurrentGameState = GameState::Menu;
  GameState PreviousGameState = GameState::Menu;
};

}  // namespace mallowby
