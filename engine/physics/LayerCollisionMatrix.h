// Which layers touch which: a symmetric 32 x 32 table of flags, every pair colliding by default.
//
// Read from the "collisions" member of <assets>/settings/layers.json, beside the "layers" list of
// names that the core reads:
//
//   {
//     "layers": ["Default", "UI", "Player", "Invincible", "Ground", "Blob", "Item", "Trigger"],
//     "collisions": [["Invincible", "Blob", false], ["UI", "*", false], ["UI", "UI", true]]
//   }
//
// Each entry is [layer, layer, collide], applied in order, so a later entry overrides an earlier one;
// "*" stands for every named layer. Here "Invincible" never touches "Blob", and "UI" touches only
// itself.
//
// No "collisions" member (or no file): every pair collides. A malformed member (not an array, an entry
// that is not [name, name, bool], an unknown layer name) is reported in one log line naming the file and
// entry, and then every pair collides, so one typo never silently removes a few contacts.
#pragma once

#include <cstdint>
#include <string>

namespace mb {

class LayerTable;

class LayerCollisionMatrix {
 public:
  static constexpr int kLayerCount = 32;

  LayerCollisionMatrix() { SetAll(true); }
  void SetAll(bool collide);
  // Out-of-range layers are ignored.
  void Set(int a, int b, bool collide);
  bool Collides(int a, int b) const {
    return a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && ((_rows[a] >> b) & 1u);
  }
  // Bit i set when `layer` collides with layer i.
  uint32_t Mask(int layer) const { return layer >= 0 && layer < kLayerCount ? _rows[layer] : 0; }

  // Reads the "collisions" member of a layers.json file. A missing file, a file that is not a JSON
  // object (the core's layer loader reports that one) or a missing member leave every pair colliding
  // and return true. A bad member logs one line, leaves every pair colliding and returns false.
  bool LoadFile(const std::string& path, const LayerTable& layers);
  // The same for text already read; `source` names it in the log line.
  bool LoadText(const std::string& text, const std::string& source, const LayerTable& layers);

 private:
  uint32_t _rows[kLayerCount];
};

}  // namespace mb
