// Clicking the game's buttons as a player does: only once the button has popped in, where a press at
// its centre lands on it and not on something in front of it. Shared by the bot's session and the
// game's flow tests.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace mb {
class Engine;
class GameObject;
}  // namespace mb

namespace mbbot {

// True when a press at the centre of `element` (written to `point`, screen pixels) hits the element
// or one of its children: it is on a shown screen, big enough to be hit, and nothing covers it.
bool HitsAtItsCentre(mb::Engine& engine, mb::GameObject& element, mb::Vec2& point);

// Calls `step` (one frame) until the element at `path` is hit at its centre in two frames running
// with the same scale (its pop-in is over); the element, or null when `maxFrames` ran first.
mb::GameObject* WaitUntilClickable(mb::Engine& engine, const std::string& path, int maxFrames,
                                   const std::function<void()>& step);

}  // namespace mbbot
