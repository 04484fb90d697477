// The level bot as a newcomer who does what the tutorial's hints say: while the director's step asks
// for something, the hint decides the finger; otherwise the bot plays on its own.
//   squash / spin step: hold, once the blob is where the step wants it (on the ground / in the air);
//     the ring fills over a second of real time while the game crawls, then the blob acts;
//   after the ring (prohibitUp): keep holding;
//   jump / fall step: let go (a finger that is not down goes down and up, as a release needs a press);
//   none step: keep the finger off.
#pragma once

#include <optional>

namespace mallowby {
class PlayerController;
}

namespace mbbot {

// Whether the finger should be down this frame, given whether it is; nullopt when no tutorial step
// asks for anything (no director, or every touch free).
std::optional<bool> TutorialFinger(const mallowby::PlayerController& pc, bool fingerDown);

}  // namespace mbbot
