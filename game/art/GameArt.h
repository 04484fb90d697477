// The game's look that the engine draws: the UI icons, the blob's faces and the shapes of the coin and
// blob meshes. Registered into a world's engine (its UiSystem and RenderArt) once at start-up, by
// the game session's set-up (GameSetup::Read), before any scene loads.
#pragma once

namespace mb {
class World;
}

namespace mallowby {

// Icons by name for images and labels (<sprite="IconCoin">): IconCoin, IconVideoAds, StarFull,
// StarEmpty, Lock, Finger, Gear, BackArrow, and the buttons' Home, Retry, Next, SizeUp and Play.
// Safe to call again; a world without the engine's UI or RenderArt gets what it has room for.
void RegisterGameArt(mb::World& world);

}  // namespace mallowby
