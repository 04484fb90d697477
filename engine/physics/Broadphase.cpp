// Broadphase: tiered sorted arrays along x, insertion-sorted as entries move.
#include "engine/physics/Broadphase.h"

#include <cassert>
#include <cmath>

namespace mb {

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

// Puts the entry in an unsorted tail that `appended` counts, to be sorted later by SortPending.
// Leaves _count to the callers.
void Broadphase::Append(uint32_t id, const Bounds& bounds, uint32_t layerBit, int tierIndex) {
  Tier& tier = _tiers[static_cast<size_t>(tierIndex)];
  tier.entries.push_back({bounds, id, layerBit});
  tier.reach = std::max(tier.reach, bounds.max.x - bounds.min.x);
  ++tier.appended;
  _unsorted = true;
  _where[id] = {static_cast<uint8_t>(tierIndex), static_cast<uint32_t>(tier.entries.size() - 1)};
}

// Only marks the entry dead. It keeps its slot and bounds, so the order and the other entries'
// indices in _where stay valid until Prepare removes it.
void Broadphase::Erase(uint32_t id) {
  if (!Contains(id)) return;
  Place p = _where[id];
  Tier& tier = _tiers[p.tier];
  Entry& e = tier.entries[p.index];
  e.id = kNone;
  e.layerBit = 0;
  ++tier.dead;
  _where[id] = {};
  --_count;
}

void Broadphase::SetLayerBit(uint32_t id, uint32_t layerBit) {
  if (!Contains(id)) return;
  _tiers[_where[id].tier].entries[_where[id].index].layerBit = layerBit;
}

void Broadphase::Move(uint32_t id, const Bounds& bounds) {
  if (!Contains(id)) return;
  Place p = _where[id];
  int tierIndex = TierOf(bounds);
  if (tierIndex != p.tier) {
    // Read before Erase, which zeroes the bit.
    uint32_t bit = _tiers[p.tier].entries[p.index].layerBit;
    Erase(id);
    Append(id, bounds, bit, tierIndex);
    ++_count;
    return;
  }
  Tier& tier = _tiers[p.tier];
  // Bubble needs sorted neighbours. Sorting can shift this entry too, so its place is read again
  // afterwards.
  if (tier.appended) SortPending();
  p = _where[id];
  // Reach only grows here, so it may exceed the widest current entry, but is never below it.
  tier.reach = std::max(tier.reach, bounds.max.x - bounds.min.x);
  tier.entries[p.index].bounds = bounds;
  Bubble(tier, p.tier, p.index, false);
}

// Shifts neighbours one slot at a time until the entry fits, updating _where for each. With keys
// 1, 4, 6, changing 6 to 3 moves 4 right and gives 1, 3, 4. leftOnly is for SortPending, where the
// entries to the right are not sorted yet.
void Broadphase::Bubble(Tier& tier, uint8_t tierIndex, uint32_t index, bool leftOnly) {
  auto& v = tier.entries;
  const float key = v[index].bounds.min.x;
  uint32_t i = index;
  if (i > 0 && v[i - 1].bounds.min.x > key) {
    Entry moving = v[i];
    do {
      v[i] = v[i - 1];
      // Dead entries are shifted like the others but have no place to update.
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
  if (v[i].id != kNone) _where[v[i].id] = {tierIndex, i};
}

void Broadphase::Reindex(Tier& tier, uint8_t tierIndex) {
  for (uint32_t i = 0; i < tier.entries.size(); ++i)
    if (tier.entries[i].id != kNone) _where[tier.entries[i].id] = {tierIndex, i};
}

void Broadphase::SortPending() {
  for (size_t t = 0; t < _tiers.size(); ++t) {
    Tier& tier = _tiers[t];
    if (!tier.appended) continue;
    auto& v = tier.entries;
    auto byMinX = [](const Entry& a, const Entry& b) { return a.bounds.min.x < b.bounds.min.x; };
    if (tier.appended > 16) {
      // A scene load adds many at once: one sort instead of quadratic insertion.
      std::sort(v.end() - tier.appended, v.end(), byMinX);
      std::inplace_merge(v.begin(), v.end() - tier.appended, v.end(), byMinX);
      Reindex(tier, static_cast<uint8_t>(t));
    } else {
      // Everything before i is already sorted, so each step grows the sorted part by one.
      for (size_t i = v.size() - tier.appended; i < v.size(); ++i)
        Bubble(tier, static_cast<uint8_t>(t), static_cast<uint32_t>(i), true);
    }
    tier.appended = 0;
  }
  _unsorted = false;
}

// Sorting comes first because SortPending finds the tail by counting back from the end, and
// removing dead entries earlier would make that count wrong. Erasing keeps the order, so only the
// indices need rebuilding.
void Broadphase::Prepare() {
  if (_unsorted) SortPending();
  for (size_t t = 0; t < _tiers.size(); ++t) {
    Tier& tier = _tiers[t];
    if (!tier.dead) continue;
    std::erase_if(tier.entries, [](const Entry& e) { return e.id == kNone; });
    tier.dead = 0;
    tier.reach = 0;
    // The one place where reach can shrink, once the widest entry has left the tier.
    for (const Entry& e : tier.entries) tier.reach = std::max(tier.reach, e.bounds.max.x - e.bounds.min.x);
    Reindex(tier, static_cast<uint8_t>(t));
  }
}

}  // namespace mb
