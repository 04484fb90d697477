// The game's look that the engine draws: the UI icons, the blob's faces and the shapes of the coin and
// blob meshes. Registered into a world's engine (its UiSystem and RenderArt) once at start-up, by
// the game session's set-up (GameSetup::Read), before any scene loads.
#pragma once

#include <string>

namespace mb {
class SpriteAtlas;
class World;
}  // namespace mb

namespace mallowby {

// Icons by name for images and labels (<sprite="IconCoin">): IconCoin, IconVideoAds, StarFull,
// StarEmpty, Lock, Finger, Gear, BackArrow, and the buttons' Home, Retry, Next, SizeUp and Play.
// Safe to call again; a world without the engine's UI or RenderArt gets what it has room for.
void RegisterGameArt(mb::World& world);

// The baked atlas, relative to the asset directory.
inline constexpr const char* kBakedAtlasFile = "ui/Atlas.bin";
// Paints the game's icons into `atlas` (the engine's own shapes are there from its construction).
void PaintGameIcons(mb::SpriteAtlas& atlas);
// The baked file of `atlas`: its bytes as SpriteAtlas::Save writes them, with the pixels of every cell
// stored as differences from the cell's mirror image and from a like earlier cell, which the
// download's compression packs far tighter. Empty, with `error` set, if the bytes would not read
// back exactly.
std::string PackBakedAtlas(const mb::SpriteAtlas& atlas, std::string& error);
// Replaces `atlas` with the baked one under `assetDirectory`; false, with a log line and `atlas` as it
// was, when the file is missing, damaged or without the game's icons.
bool LoadBakedIcons(mb::SpriteAtlas& atlas, const std::string& assetDirectory);
// Gives `atlas` the game's icons: from this process's first atlas, else the baked file under
// `assetDirectory`, else painted.
void InstallGameIcons(mb::SpriteAtlas& atlas, const std::string& assetDirectory);

}  // namespace mallowby
