// Per-frame contact update: 5,000 volumes, 200 of them moving every frame, against Box2D's
// b2DynamicTree finding the same overlaps (x/y extents there; every volume here shares one z range, so
// both problems are identical). Two layouts: a long course along x (what a level is) and a square
// field spread over x and y, where sorting along one axis helps far less. Box2D runs two ways: every
// volume in one tree (the usual way), and at its best for still-plus-movers scenes, the still volumes
// in a tree rebuilt bottom-up once and the movers in a second tree. Every side is checked to find the
// same pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"

#ifdef MB_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

namespace {

constexpr int kVolumes = 5000;
constexpr int kMoving = 200;
constexpr int kCycle = 240;  // frames of precomputed motion, replayed

struct Course {
  std::vector<mb::Vec3> centers, sizes;
  std::vector<int> movers;                   // indices of the moving volumes
  std::vector<std::vector<mb::Vec3>> paths;  // [frame][mover] centre
};

enum Layout : int { kStrip = 0, kField = 1 };

// Mostly pickups and blobs of 0.5 to 3 units, one in twenty a ground piece of 20 to 200 units, over
// 20,000 units of course (or a field of 2,000 by 2,000); movers sway a few units (0.05 to 0.4 units a
// frame), as blobs and steps do.
Course BuildCourse(Layout layout) {
  Course c;
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < kVolumes; ++i) {
    bool ground = unit(rng) < 0.05f;
    mb::Vec3 size = ground ? mb::Vec3{20 + 180 * unit(rng), 0.5f, 2}
                           : mb::Vec3{0.5f + 2.5f * unit(rng), 0.5f + 2.5f * unit(rng), 2};
    if (layout == kStrip)
      c.centers.push_back({20000 * unit(rng), ground ? 0 : 10 * unit(rng), 0});
    else
      c.centers.push_back({2000 * unit(rng), 2000 * unit(rng), 0});
    c.sizes.push_back(size);
  }
  std::vector<int> all(kVolumes);
  for (int i = 0; i < kVolumes; ++i) all[static_cast<size_t>(i)] = i;
  std::shuffle(all.begin(), all.end(), rng);
  c.movers.assign(all.begin(), all.begin() + kMoving);
  std::vector<float> ampX, ampY, phase;
  for (int m = 0; m < kMoving; ++m) {
    ampX.push_back(1 + 14 * unit(rng));
    ampY.push_back(3 * unit(rng));
    phase.push_back(6.2831853f * unit(rng));
  }
  c.paths.resize(kCycle);
  for (int f = 0; f < kCycle; ++f)
    for (int m = 0; m < kMoving; ++m) {
      float a = 6.2831853f * static_cast<float>(f) / kCycle + phase[static_cast<size_t>(m)];
      mb::Vec3 base = c.centers[static_cast<size_t>(c.movers[static_cast<size_t>(m)])];
      c.paths[static_cast<size_t>(f)].push_back(
          base + mb::Vec3{ampX[static_cast<size_t>(m)] * std::sin(a), ampY[static_cast<size_t>(m)] * std::cos(a), 0});
    }
  return c;
}

const Course& TheCourse(Layout layout = kStrip) {
  static const Course strip = BuildCourse(kStrip), field = BuildCourse(kField);
  return layout == kStrip ? strip : field;
}

using PairSet = std::set<std::pair<int, int>>;
std::pair<int, int> Ordered(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

struct Ours {
  mb::World world;
  mb::PhysicsWorld physics{world};
  std::vector<mb::GameObject*> objects;
  explicit Ours(const Course& c) {
    physics.Reserve(kVolumes, 4 * kVolumes);
    for (int i = 0; i < kVolumes; ++i) {
      mb::GameObject* g = world.CreateGameObject("V");
      g->GetTransform().SetPosition(c.centers[static_cast<size_t>(i)]);
      auto* box = g->AddComponent<mb::BoxCollider>();
      box->SetSize(c.sizes[static_cast<size_t>(i)]);
      box->SetTrigger(true);  // every overlapping pair is a contact
      objects.push_back(g);
    }
    physics.Step();
  }
  void Frame(const Course& c, int frame, int moving) {
    const auto& path = c.paths[static_cast<size_t>(frame % kCycle)];
    for (int m = 0; m < moving; ++m)
      objects[static_cast<size_t>(c.movers[static_cast<size_t>(m)])]->GetTransform().SetPosition(
          path[static_cast<size_t>(m)]);
    physics.Step();
  }
  PairSet Pairs() {
    std::vector<std::pair<mb::Collider*, mb::Collider*>> contacts;
    physics.GetContacts(contacts);
    auto index = [&](mb::Collider* col) {
      return static_cast<int>(std::find(objects.begin(), objects.end(), &col->GetGameObject()) - objects.begin());
    };
    PairSet s;
    for (auto& [a, b] : contacts) s.insert(Ordered(index(a), index(b)));
    return s;
  }
};

void BM_OurContactUpdate(benchmark::State& state) {
  const Course& c = TheCourse(static_cast<Layout>(state.range(1)));
  const int moving = static_cast<int>(state.range(0));
  Ours ours(c);
  int frame = 0;
  for (int i = 0; i < kCycle; ++i) ours.Frame(c, frame++, moving);  // warm: lists reach their sizes
  mb::bench::AllocationScope allocations;
  for (auto _ : state) ours.Frame(c, frame++, moving);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
  state.counters["contacts"] = static_cast<double>(ours.physics.ContactCount());
}
BENCHMARK(BM_OurContactUpdate)
    ->ArgNames({"moving", "field"})
    ->Args({kMoving, kStrip})
    ->Args({0, kStrip})
    ->Args({kMoving, kField})
    ->Unit(benchmark::kMicrosecond);

// The ground probe's query on the same course: a flat square falling 10 units onto the volumes. A
// query first brings moved bounds up to date, so this includes one poll of every collider.
void BM_GroundProbeBoxCast(benchmark::State& state) {
  const Course& c = TheCourse();
  Ours ours(c);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> x(0, 20000);
  mb::bench::AllocationScope allocations;
  int hits = 0;
  for (auto _ : state) {
    mb::BoxHit hit;
    hits += ours.physics.BoxCast({x(rng), 12, 0}, {1, 0, 1}, {0, -1, 0}, 10, ~0u, hit) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs_per_query"] =
      static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GroundProbeBoxCast)->Unit(benchmark::kMicrosecond);

#ifdef MB_HAVE_BOX2D

struct Box2D {
  b2DynamicTree tree;
  std::vector<int32> proxies;
  std::vector<b2AABB> tight;
  std::vector<char> isMover;
  std::vector<std::pair<int, int>> moverPairs;  // found this frame, reused
  PairSet staticPairs;                          // pairs of two unmoving volumes never change

  static b2AABB Aabb(mb::Vec3 center, mb::Vec3 size) {
    b2AABB a;
    a.lowerBound = {center.x - size.x * 0.5f, center.y - size.y * 0.5f};
    a.upperBound = {center.x + size.x * 0.5f, center.y + size.y * 0.5f};
    return a;
  }
  static bool Overlap(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && a.upperBound.x >= b.lowerBound.x && a.lowerBound.y <= b.upperBound.y &&
           a.upperBound.y >= b.lowerBound.y;
  }

  int self = 0;
  bool QueryCallback(int32 proxyId) {
    int other = static_cast<int>(reinterpret_cast<intptr_t>(tree.GetUserData(proxyId)));
    if (other == self || (isMover[static_cast<size_t>(other)] && other < self)) return true;  // each mover pair once
    if (Overlap(tight[static_cast<size_t>(self)], tight[static_cast<size_t>(other)]))
      moverPairs.emplace_back(self, other);
    return true;
  }

  explicit Box2D(const Course& c) : isMover(kVolumes, 0) {
    for (int m : c.movers) isMover[static_cast<size_t>(m)] = 1;
    for (int i = 0; i < kVolumes; ++i) {
      tight.push_back(Aabb(c.centers[static_cast<size_t>(i)], c.sizes[static_cast<size_t>(i)]));
      proxies.push_back(tree.CreateProxy(tight.back(), reinterpret_cast<void*>(static_cast<intptr_t>(i))));
    }
    moverPairs.reserve(4 * kMoving);
  }
  void Frame(const Course& c, int frame, int moving) {
    const auto& path = c.paths[static_cast<size_t>(frame % kCycle)];
    for (int m = 0; m < moving; ++m) {
      int i = c.movers[static_cast<size_t>(m)];
      b2AABB next = Aabb(path[static_cast<size_t>(m)], c.sizes[static_cast<size_t>(i)]);
      b2Vec2 displacement = next.GetCenter() - tight[static_cast<size_t>(i)].GetCenter();
      tight[static_cast<size_t>(i)] = next;
      tree.MoveProxy(proxies[static_cast<size_t>(i)], next, displacement);
    }
    moverPairs.clear();
    for (int m = 0; m < moving; ++m) {
      self = c.movers[static_cast<size_t>(m)];
      tree.Query(this, tight[static_cast<size_t>(self)]);
    }
  }
  // Every overlapping pair: the unchanging ones of unmoving volumes plus this frame's finds.
  PairSet Pairs() {
    if (staticPairs.empty())
      for (int i = 0; i < kVolumes; ++i)
        for (int j = i + 1; j < kVolumes; ++j)
          if (!isMover[static_cast<size_t>(i)] && !isMover[static_cast<size_t>(j)] &&
              Overlap(tight[static_cast<size_t>(i)], tight[static_cast<size_t>(j)]))
            staticPairs.insert({i, j});
    PairSet s = staticPairs;
    for (auto [a, b] : moverPairs) s.insert(Ordered(a, b));
    return s;
  }
};

void BM_Box2DTreeOverlaps(benchmark::State& state) {
  const Course& c = TheCourse(static_cast<Layout>(state.range(0)));
  Box2D box2d(c);
  int frame = 0;
  for (int i = 0; i < kCycle; ++i) box2d.Frame(c, frame++, kMoving);
  mb::bench::AllocationScope allocations;
  for (auto _ : state) box2d.Frame(c, frame++, kMoving);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Box2DTreeOverlaps)->ArgName("field")->Arg(kStrip)->Arg(kField)->Unit(benchmark::kMicrosecond);

// Box2D at its best for this scene: the still volumes in one tree, rebuilt bottom-up once (they never
// move, so its balance never decays), the movers in a second tree; each frame moves the movers and
// asks both trees about each mover.
struct Box2DSplit {
  b2DynamicTree still, movers;
  std::vector<int32> proxies;  // in `still` or `movers`, by volume
  std::vector<b2AABB> tight;
  std::vector<char> isMover;
  std::vector<std::pair<int, int>> moverPairs;
  int self = 0;
  bool inMoverTree = false;

  bool QueryCallback(int32 proxyId) {
    b2DynamicTree& tree = inMoverTree ? movers : still;
    int other = static_cast<int>(reinterpret_cast<intptr_t>(tree.GetUserData(proxyId)));
    if (other == self || (inMoverTree && other < self)) return true;  // each mover pair once
    if (Box2D::Overlap(tight[static_cast<size_t>(self)], tight[static_cast<size_t>(other)]))
      moverPairs.emplace_back(self, other);
    return true;
  }
  explicit Box2DSplit(const Course& c) : proxies(kVolumes), isMover(kVolumes, 0) {
    for (int m : c.movers) isMover[static_cast<size_t>(m)] = 1;
    for (int i = 0; i < kVolumes; ++i) {
      tight.push_back(Box2D::Aabb(c.centers[static_cast<size_t>(i)], c.sizes[static_cast<size_t>(i)]));
      b2DynamicTree& tree = isMover[static_cast<size_t>(i)] ? movers : still;
      proxies[static_cast<size_t>(i)] =
          tree.CreateProxy(tight.back(), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    still.RebuildBottomUp();
    moverPairs.reserve(4 * kMoving);
  }
  void Frame(const Course& c, int frame, int moving) {
    const auto& path = c.paths[static_cast<size_t>(frame % kCycle)];
    for (int m = 0; m < moving; ++m) {
      int i = c.movers[static_cast<size_t>(m)];
      b2AABB next = Box2D::Aabb(path[static_cast<size_t>(m)], c.sizes[static_cast<size_t>(i)]);
      b2Vec2 displacement = next.GetCenter() - tight[static_cast<size_t>(i)].GetCenter();
      tight[static_cast<size_t>(i)] = next;
      movers.MoveProxy(proxies[static_cast<size_t>(i)], next, displacement);
    }
    moverPairs.clear();
    for (int m = 0; m < moving; ++m) {
      self = c.movers[static_cast<size_t>(m)];
      inMoverTree = false;
      still.Query(this, tight[static_cast<size_t>(self)]);
      inMoverTree = true;
      movers.Query(this, tight[static_cast<size_t>(self)]);
    }
  }
};

void BM_Box2DSplitTreesOverlaps(benchmark::State& state) {
  const Course& c = TheCourse(static_cast<Layout>(state.range(0)));
  Box2DSplit box2d(c);
  int frame = 0;
  for (int i = 0; i < kCycle; ++i) box2d.Frame(c, frame++, kMoving);
  mb::bench::AllocationScope allocations;
  for (auto _ : state) box2d.Frame(c, frame++, kMoving);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Box2DSplitTreesOverlaps)->ArgName("field")->Arg(kStrip)->Arg(kField)->Unit(benchmark::kMicrosecond);

// How far apart two volumes are at `frame` along the axis that parts them most (negative: they overlap).
float Gap(const Course& c, int frame, int a, int b) {
  auto center = [&](int i) {
    const auto& movers = c.movers;
    auto it = std::find(movers.begin(), movers.end(), i);
    return it == movers.end() ? c.centers[static_cast<size_t>(i)]
                              : c.paths[static_cast<size_t>(frame % kCycle)][static_cast<size_t>(it - movers.begin())];
  };
  float gap = -1e30f;
  for (int k = 0; k < 3; ++k) {
    float d = std::fabs(center(a)[k] - center(b)[k]) -
              0.5f * (c.sizes[static_cast<size_t>(a)][k] + c.sizes[static_cast<size_t>(b)][k]);
    gap = std::max(gap, d);
  }
  return gap;
}

// Not timed: every side replays the same frames and must agree on every overlapping pair.
void BM_SamePairsOnEverySide(benchmark::State& state) {
  const Course& c = TheCourse(static_cast<Layout>(state.range(0)));
  Ours ours(c);
  Box2D box2d(c);
  Box2DSplit split(c);
  size_t pairs = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 3 * kCycle; frame += 37) {
      ours.Frame(c, frame, kMoving);
      box2d.Frame(c, frame, kMoving);
      split.Frame(c, frame, kMoving);
      PairSet a = ours.Pairs(), b = box2d.Pairs();
      PairSet d = box2d.staticPairs;  // the still pairs are the same volumes on both Box2D sides
      for (auto [x, y] : split.moverPairs) d.insert(Ordered(x, y));
      // Ours counts boxes a contact skin apart as touching (faces laid flush stay in contact); Box2D's
      // test is exact, so a pair only we find is fine when its gap is within the skin.
      std::vector<std::pair<int, int>> onlyOurs, onlyTheirs;
      std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyOurs));
      std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyTheirs));
      bool agree = onlyTheirs.empty() && b == d;
      for (auto [x, y] : onlyOurs) agree = agree && Gap(c, frame, x, y) <= mb::PhysicsWorld::kContactSkin;
      if (!agree) {
        state.SkipWithError("the sides found different pairs");
        return;
      }
      pairs = a.size();
    }
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}
BENCHMARK(BM_SamePairsOnEverySide)
    ->ArgName("field")
    ->Arg(kStrip)
    ->Arg(kField)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace
