// Layer collision table and its settings-file reader.
#include "engine/physics/LayerCollisionMatrix.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mb {

// Holds the table as one 32-bit row per layer and fills it from JSON text. Both loaders start with
// every pair colliding, then apply the list in order through Set, which writes the two mirrored
// bits. A bad entry also discards what the entries before it had changed.
void LayerCollisionMatrix::SetAll(bool collide) {
  for (uint32_t& row : _rows) row = collide ? 0xffffffffu : 0u;
}

void LayerCollisionMatrix::Set(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
  if (collide) {
    // Set(2, 5, true) sets bit 5 of row 2 and bit 2 of row 5; Mask() hands out a single row, so
    // both must agree.
    _rows[a] |= 1u << b;
    _rows[b] |= 1u << a;
  } else {
    _rows[a] &= ~(1u << b);
    _rows[b] &= ~(1u << a);
  }
}

bool LayerCollisionMatrix::LoadFile(const std::string& path, const LayerTable& layers) {
  SetAll(true);
  std::ifstream in(path);
  if (!in) return true;
  std::ostringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, layers);
}

bool LayerCollisionMatrix::LoadText(const std::string& text, const std::string& source, const LayerTable& layers) {
  SetAll(true);
  // The last argument turns exceptions off: broken JSON comes back as a discarded value.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("collisions")) return true;
  const auto& list = doc["collisions"];
  auto fail = [&](const std::string& where, const std::string& what) {
    SetAll(true);
    Log::Error("[Physics] " + source + ": " + where + ": " + what + "; every pair of layers collides");
    return false;
  };
  if (!list.is_array()) return fail("collisions", "expected a list of [layer, layer, collide]");
  const int named = static_cast<int>(layers.Count());
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    std::string where = "collisions[" + std::to_string(i) + "]";
    if (!e.is_array() || e.size() != 3 || !e[0].is_string() || !e[1].is_string() || !e[2].is_boolean())
      return fail(where, "expected [layer, layer, collide]");
    int ends[2];
    for (int k = 0; k < 2; ++k) {
      std::string name = e[static_cast<size_t>(k)].get<std::string>();
      // -1 stands for the wildcard; the name is tested again below because an unknown layer is
      // negative too.
      ends[k] = name == "*" ? -1 : layers.IndexOf(name);
      if (name != "*" && ends[k] < 0) return fail(where, "unknown layer \"" + name + "\"");
    }
    bool collide = e[2].get<bool>();
    // With 8 names and "UI" at index 1, ["UI", "*", false] matches a = 1 with b = 0..7. Unnamed
    // layers are not reached by "*" and go on colliding.
    for (int a = 0; a < named; ++a)
      for (int b = 0; b < named; ++b)
        if ((ends[0] < 0 || ends[0] == a) && (ends[1] < 0 || ends[1] == b)) Set(a, b, collide);
  }
  return true;
}

}  // namespace mb
