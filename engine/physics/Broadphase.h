// Broadphase of the physics world: which boxes may overlap which, without testing every pair.
//
// Entries are kept in tiers by their width along x (tier 0 up to 4 units, tier k up to 4^(k+1)), each
// tier an array sorted by min.x. A query walks each non-empty tier from min.x - (the tier's widest
// entry) to max.x, so a long course costs only the neighbourhood of the query, and a few very long
// ground pieces do not widen the window of the many small volumes. Objects barely move between frames, so a moved
// entry is re-sorted by insertion (a few swaps); unmoved entries are never touched. Removed entries
// stay as tombstones until Prepare() compacts their tier, so that removals made inside callbacks never
// shift the arrays under a running query.
//
// A course is long along x, and there one array per tier is all it takes. When a crowded tier spreads
// about as far along y or z as along x (a 2-D field), most of an x window lies beside the query, so
// Prepare() cuts that tier into bands along the wider of y and z by min of that axis, each band an
// array sorted by min.x, and a query walks only the bands its box (grown by the tier's tallest entry)
// reaches. A tier of one band behaves exactly as the single array did.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/Bounds.h"

namespace mb {

class Broadphase {
 public:
  static constexpr uint32_t kNone = 0xffffffffu;

  // `id` is the caller's handle (small, dense integers: it indexes a table here). Bounds must be finite.
  void Insert(uint32_t id, const Bounds& bounds, uint32_t layerBit);
  void Move(uint32_t id, const Bounds& bounds);
  void SetLayerBit(uint32_t id, uint32_t layerBit);
  void Erase(uint32_t id);
  bool Contains(uint32_t id) const { return id < _where.size() && _where[id].tier != kNoTier; }
  const Bounds& GetBounds(uint32_t id) const { return At(_where[id]).bounds; }
  size_t Count() const { return _count; }
  // Bands of tier `tier` (1 unless Prepare() banded it); for tests and tuning.
  size_t BandCount(int tier) const { return _tiers[static_cast<size_t>(tier)].bands.size(); }

  // Compacts tombstones, sorts entries inserted since the last call and bands or unbands tiers whose
  // membership changed. Queries and moves sort on their own when they must; the physics world calls
  // this once per frame to reclaim tombstones.
  void Prepare();

  // Calls visit(id, bounds) for every entry whose bounds intersect `box` and whose layer bit is in
  // `layerMask`, tier by tier (band by band along the banding axis) in ascending min.x. `visit` must
  // not insert, move or erase entries.
  template <class Visit>
  void Query(const Bounds& box, uint32_t layerMask, Visit&& visit) {
    if (_unsorted) SortPending();
    for (const Tier& tier : _tiers) {
      if (!tier.live) continue;
      uint32_t first = 0, last = 0;
      BandRange(tier, box, first, last);
      for (uint32_t b = first; b <= last; ++b) {
        const Band& band = tier.bands[b];
        if (band.entries.empty()) continue;
        const Entry* begin = band.entries.data();
        const Entry* end = begin + band.entries.size();
        const float from = box.min.x - band.reach;
        const Entry* e = std::partition_point(begin, end, [from](const Entry& x) { return x.bounds.min.x < from; });
        Scan(e, end, box, layerMask, visit);
      }
    }
  }

  // The same for the current bounds of entry `id` grown by `margin` on every side; the entry itself
  // is reported too. Its own band is walked from where the entry sits instead of being searched: the
  // common case of a moved volume.
  template <class Visit>
  void QueryAround(uint32_t id, uint32_t layerMask, float margin, Visit&& visit) {
    if (_unsorted) SortPending();
    const Place place = _where[id];
    const Vec3 grow{margin, margin, margin};
    const Bounds box{GetBounds(id).min - grow, GetBounds(id).max + grow};
    for (size_t t = 0; t < _tiers.size(); ++t) {
      const Tier& tier = _tiers[t];
      if (!tier.live) continue;
      uint32_t first = 0, last = 0;
      BandRange(tier, box, first, last);
      for (uint32_t b = first; b <= last; ++b) {
        const Band& band = tier.bands[b];
        if (band.entries.empty()) continue;
        const Entry* begin = band.entries.data();
        const Entry* end = begin + band.entries.size();
        const float from = box.min.x - band.reach;
        const Entry* e;
        if (t == place.tier && b == place.band) {
          e = begin + place.index;
          while (e != begin && (e - 1)->bounds.min.x >= from) --e;
        } else {
          e = std::partition_point(begin, end, [from](const Entry& x) { return x.bounds.min.x < from; });
        }
        Scan(e, end, box, layerMask, visit);
      }
    }
  }

 private:
  static constexpr int kTierCount = 12;
  static constexpr uint8_t kNoTier = 0xff;
  struct Entry {
    Bounds bounds;
    uint32_t id;
    uint32_t layerBit;
  };
  struct Band {
    std::vector<Entry> entries;
    float reach = 0;        // no entry is wider along x (grows; exact again after compaction)
    uint32_t dead = 0;      // tombstones
    uint32_t appended = 0;  // unsorted entries at the end
  };
  struct Tier {
    std::vector<Band> bands = std::vector<Band>(1);
    int axis = 1;      // the banding axis (y or z) while there is more than one band
    float origin = 0;  // band b holds min[axis] from origin + b * width (the ends hold the rest)
    float invWidth = 0;
    float reachAxis = 0;  // no entry is taller along the banding axis (grows; exact after a rebuild)
    uint32_t live = 0;
    bool changed = false;  // members came or went since the banding was last looked at
    Vec3 low{}, high{};    // of the members' min corners since the last rebuild (grows)
  };
  struct Place {
    uint8_t tier = kNoTier;
    uint32_t band = 0;
    uint32_t index = 0;
  };

  const Entry& At(const Place& p) const { return _tiers[p.tier].bands[p.band].entries[p.index]; }
  Entry& At(const Place& p) { return _tiers[p.tier].bands[p.band].entries[p.index]; }
  static uint32_t BandOf(const Tier& tier, float v) {
    const float f = (v - tier.origin) * tier.invWidth;
    const float top = static_cast<float>(tier.bands.size() - 1);
    return static_cast<uint32_t>(f > 0 ? (f < top ? f : top) : 0.0f);
  }
  static void BandRange(const Tier& tier, const Bounds& box, uint32_t& first, uint32_t& last) {
    if (tier.bands.size() == 1) {
      first = last = 0;
      return;
    }
    first = BandOf(tier, box.min[tier.axis] - tier.reachAxis);
    last = BandOf(tier, box.max[tier.axis]);
  }

  template <class Visit>
  static void Scan(const Entry* e, const Entry* end, const Bounds& box, uint32_t layerMask, Visit& visit) {
    for (; e != end && e->bounds.min.x <= box.max.x; ++e) {
      if (!(e->layerBit & layerMask)) continue;  // tombstones have no layer bit
      const Bounds& b = e->bounds;
      if (b.max.x >= box.min.x && b.min.y <= box.max.y && b.max.y >= box.min.y && b.min.z <= box.max.z &&
          b.max.z >= box.min.z)
        visit(e->id, b);
    }
  }
  static int TierOf(const Bounds& b);
  void Append(uint32_t id, const Bounds& bounds, uint32_t layerBit, int tier);
  // Restores the order around one entry; `leftOnly` while the entries after it are not yet sorted.
  void Bubble(Band& band, Place place, bool leftOnly);
  void SortPending();
  void Reindex(Band& band, uint8_t tierIndex, uint32_t bandIndex);
  // Bands or unbands `tier` when its spread and crowd call for another cut than the current one.
  void Rebanding(uint8_t tierIndex);

  std::array<Tier, kTierCount> _tiers;
  std::vector<Place> _where;  // by id
  std::vector<Entry> _scratch;
  size_t _count = 0;
  bool _unsorted = false;
};

}  // namespace mb
