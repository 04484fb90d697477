// Broadphase: tiered sorted arrays along x (banded along y or z on a 2-D field), insertion-sorted as
// entries move.
#include "engine/physics/Broadphase.h"

#include <cassert>
#include <cmath>

namespace mb {

namespace {

auto byMinX = [](const auto& a, const auto& b) { return a.bounds.min.x < b.bounds.min.x; };

// A tier is banded only when it is crowded and about as deep along y or z as it is long along x:
// a course along x never is, so its order of visits stays the single array's.
constexpr uint32_t kBandFrom = 512;
constexpr float kBandDepth = 0.25f;
constexpr uint32_t kMaxBands = 1024;
// Every band keeps room for a few more entries than it holds, so that a collider moving into it in
// play (the blob growing into the next tier) appends without allocating.
constexpr size_t kBandRoom = 4;

}  // namespace

// Picks the tier from the x width alone. Width 20 gives w = 5 and e = 3, hence tier 2, unless the
// last tier is lower. Widths up to 4, and NaN, go to tier 0.
int Broadphase::TierOf(const Bounds& b) {
  float w = (b.max.x - b.min.x) * 0.25f;
  if (!(w > 1)) return 0;
  int e = 0;
  std::frexp(w, &e);  // w / 4 <= 2^e, so tier (e + 1) / 2 holds it: 4^((e + 1) / 2) >= 2^e
  return std::min((e + 1) / 2, kTierCount - 1);
}

void Broadphase::Insert(uint32_t id, const Bounds& bounds, uint32_t layerBit) {
  assert(id != kNone && "Broadphase ids must not be kNone");
  if (id >= _where.size()) _where.resize(static_cast<size_t>(id) + 1);
  assert(_where[id].tier == kNoTier && "Broadphase id inserted twice");
  Append(id, bounds, layerBit, TierOf(bounds));
  ++_count;
}

void Broadphase::Append(uint32_t id, const Bounds& bounds, uint32_t layerBit, int tierIndex) {
  Tier& tier = _tiers[static_cast<size_t>(tierIndex)];
  const uint32_t b = tier.bands.size() == 1 ? 0 : BandOf(tier, bounds.min[tier.axis]);
  Band& band = tier.bands[b];
  band.entries.push_back({bounds, id, layerBit});
  band.reach = std::max(band.reach, bounds.max.x - bounds.min.x);
  ++band.appended;
  if (tier.live == 0 && !tier.changed) {
    tier.low = tier.high = bounds.min;
  } else {
    tier.low = {std::min(tier.low.x, bounds.min.x), std::min(tier.low.y, bounds.min.y),
                std::min(tier.low.z, bounds.min.z)};
    tier.high = {std::max(tier.high.x, bounds.min.x), std::max(tier.high.y, bounds.min.y),
                 std::max(tier.high.z, bounds.min.z)};
  }
  tier.reachAxis = std::max(tier.reachAxis, bounds.max[tier.axis] - bounds.min[tier.axis]);
  ++tier.live;
  tier.changed = true;
  _unsorted = true;
  _where[id] = {static_cast<uint8_t>(tierIndex), b, static_cast<uint32_t>(band.entries.size() - 1)};
}

void Broadphase::Erase(uint32_t id) {
  if (!Contains(id)) return;
  Place p = _where[id];
  Tier& tier = _tiers[p.tier];
  Band& band = tier.bands[p.band];
  Entry& e = band.entries[p.index];
  e.id = kNone;
  e.layerBit = 0;
  ++band.dead;
  --tier.live;
  tier.changed = true;
  _where[id] = {};
  --_count;
}

void Broadphase::SetLayerBit(uint32_t id, uint32_t layerBit) {
  if (!Contains(id)) return;
  At(_where[id]).layerBit = layerBit;
}

void Broadphase::Move(uint32_t id, const Bounds& bounds) {
  if (!Contains(id)) return;
  Place p = _where[id];
  int tierIndex = TierOf(bounds);
  Tier& tier = _tiers[p.tier];
  if (tierIndex != p.tier || (tier.bands.size() > 1 && BandOf(tier, bounds.min[tier.axis]) != p.band)) {
    uint32_t bit = At(p).layerBit;
    Erase(id);
    Append(id, bounds, bit, tierIndex);
    ++_count;
    return;
  }
  Band& band = tier.bands[p.band];
  if (band.appended) SortPending();
  p = _where[id];
  band.reach = std::max(band.reach, bounds.max.x - bounds.min.x);
  tier.reachAxis = std::max(tier.reachAxis, bounds.max[tier.axis] - bounds.min[tier.axis]);
  band.entries[p.index].bounds = bounds;
  Bubble(band, p, false);
}

void Broadphase::Bubble(Band& band, Place place, bool leftOnly) {
  auto& v = band.entries;
  const float key = v[place.index].bounds.min.x;
  uint32_t i = place.index;
  if (i > 0 && v[i - 1].bounds.min.x > key) {
    Entry moving = v[i];
    do {
      v[i] = v[i - 1];
      if (v[i].id != kNone) _where[v[i].id].index = i;
      --i;
    } while (i > 0 && v[i - 1].bounds.min.x > key);
    v[i] = moving;
  } else if (!leftOnly && i + 1 < v.size() && v[i + 1].bounds.min.x < key) {
    Entry moving = v[i];
    do {
      v[i] = v[i + 1];
      if (v[i].id != kNone) _where[v[i].id].index = i;
      ++i;
    } while (i + 1 < v.size() && v[i + 1].bounds.min.x < key);
    v[i] = moving;
  }
  if (v[i].id != kNone) _where[v[i].id] = {place.tier, place.band, i};
}

void Broadphase::Reindex(Band& band, uint8_t tierIndex, uint32_t bandIndex) {
  for (uint32_t i = 0; i < band.entries.size(); ++i)
    if (band.entries[i].id != kNone) _where[band.entries[i].id] = {tierIndex, bandIndex, i};
}

void Broadphase::SortPending() {
  for (size_t t = 0; t < _tiers.size(); ++t) {
    Tier& tier = _tiers[t];
    for (uint32_t b = 0; b < tier.bands.size(); ++b) {
      Band& band = tier.bands[b];
      if (!band.appended) continue;
      auto& v = band.entries;
      if (band.appended > 16) {
        // A scene load adds many at once: one sort instead of quadratic insertion.
        std::sort(v.end() - band.appended, v.end(), byMinX);
        std::inplace_merge(v.begin(), v.end() - band.appended, v.end(), byMinX);
        Reindex(band, static_cast<uint8_t>(t), b);
      } else {
        for (size_t i = v.size() - band.appended; i < v.size(); ++i)
          Bubble(band, {static_cast<uint8_t>(t), b, static_cast<uint32_t>(i)}, true);
      }
      band.appended = 0;
    }
  }
  _unsorted = false;
}

void Broadphase::Rebanding(uint8_t tierIndex) {
  Tier& tier = _tiers[tierIndex];
  tier.changed = false;
  const Vec3 spread = tier.high - tier.low;
  const int axis = spread.y >= spread.z ? 1 : 2;
  uint32_t want = 1;
  if (tier.live >= kBandFrom && spread[axis] >= kBandDepth * spread.x && spread[axis] > 0) {
    // About as many bands as a band has entries across the x window of a query: sqrt of the crowd,
    // scaled by how deep the tier is against its length; a power of two, so small drifts keep it.
    const float ideal = std::sqrt(static_cast<float>(tier.live) * spread[axis] / std::max(spread.x, spread[axis]));
    while (want * 2 <= ideal && want * 2 <= kMaxBands) want *= 2;
  }
  const size_t have = tier.bands.size();
  const float width = want > 1 ? spread[axis] / static_cast<float>(want) : 0;
  // The same cut still fits when the members stayed within half a band of where it was made.
  if (want == have &&
      (want == 1 || (axis == tier.axis && tier.low[axis] >= tier.origin - 0.5f * width &&
                     tier.high[axis] <= tier.origin + (static_cast<float>(want) + 0.5f) / tier.invWidth)))
    return;
  _scratch.clear();
  for (Band& band : tier.bands)
    for (const Entry& e : band.entries)
      if (e.id != kNone) _scratch.push_back(e);
  tier.bands.assign(want, Band{});
  tier.axis = axis;
  tier.origin = tier.low[axis];
  tier.invWidth = want > 1 ? 1.0f / width : 0;
  tier.reachAxis = 0;
  for (const Entry& e : _scratch) {
    tier.reachAxis = std::max(tier.reachAxis, e.bounds.max[axis] - e.bounds.min[axis]);
    Band& band = tier.bands[want > 1 ? BandOf(tier, e.bounds.min[axis]) : 0];
    band.entries.push_back(e);
    band.reach = std::max(band.reach, e.bounds.max.x - e.bounds.min.x);
  }
  for (uint32_t b = 0; b < want; ++b) {
    Band& band = tier.bands[b];
    std::stable_sort(band.entries.begin(), band.entries.end(), byMinX);
    Reindex(band, tierIndex, b);
  }
}

void Broadphase::Prepare() {
  if (_unsorted) SortPending();
  for (size_t t = 0; t < _tiers.size(); ++t) {
    Tier& tier = _tiers[t];
    for (uint32_t b = 0; b < tier.bands.size(); ++b) {
      Band& band = tier.bands[b];
      if (!band.dead) continue;
      std::erase_if(band.entries, [](const Entry& e) { return e.id == kNone; });
      band.dead = 0;
      band.reach = 0;
      for (const Entry& e : band.entries) band.reach = std::max(band.reach, e.bounds.max.x - e.bounds.min.x);
      Reindex(band, static_cast<uint8_t>(t), b);
    }
    if (tier.changed) Rebanding(static_cast<uint8_t>(t));
    for (Band& band : tier.bands)
      if (band.entries.capacity() < band.entries.size() + kBandRoom)
        band.entries.reserve(band.entries.size() + 2 * kBandRoom);
  }
}

}  // namespace mb
