// The tags and layer names the game's code compares; scene and prefab files and
// assets/settings/layers.json spell the same names.
#pragma once

namespace mallowby {

namespace tags {
inline constexpr const char* kPlayer = "Player";          // the player's contact volume
inline constexpr const char* kItemBigger = "ItemBigger";  // a friendly blob: the player grows on it
inline constexpr const char* kEnemy = "Enemy";            // an enemy blob: the player shrinks on it
inline constexpr const char* kGround = "Ground";          // a volume the blob stands on
}  // namespace tags

namespace layers {
inline constexpr const char* kPlayer = "Player";          // the blob and its contact volume
inline constexpr const char* kInvincible = "Invincible";  // the contact volume while destroyed or blinking
inline constexpr const char* kGround = "Ground";          // what the ground probe sweeps against
}  // namespace layers

}  // namespace mallowby
