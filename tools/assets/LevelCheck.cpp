/*
 * Measures whether each level can be played to its end, using the objects the real loader builds.
 * CheckLevels gathers the level names listed in scene files, builds each level in a world of its
 * own, and lets Collect flatten the object tree into a Course of volumes with their JSON paths.
 * LevelChecker then compares those volumes with the jump and size figures of Reach, and
 * CheckLayout examines the bonus blocks of the goal layouts a level uses. A Course points into its
 * world, so the world has to outlive it. Friendly blobs must be measured before gaps, enemies and
 * items, because the size they add decides what the player can reach.
 */
#include "tools/assets/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/base/TagsAndLayers.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/BonusItemController.h"
#include "game/gameplay/CoinController.h"
#include "game/gameplay/GoalAreaController.h"
#include "game/gameplay/GoalController.h"
#include "game/gameplay/KeyController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/StarController.h"
#include "game/gameplay/StepController.h"
#include "game/gameplay/ToonAnimator.h"
#include "game/platform/AtomicFile.h"

namespace mb::assets {

namespace {

using nlohmann::json;
using mallowby::PlayerController;
using mallowby::ToonAnimator;

constexpr float kStartSize = 1;      // a new player's blob, before any size upgrade
constexpr float kTouching = 0.05f;   // ground volumes this close walk into each other
constexpr int kStarsPerLevel = 3;

std::string Problem(const std::string& file, const std::string& path, const std::string& message) {
  return "[Assets] " + file + " " + (path.empty() ? "/" : path) + ": " + message;
}

// One decimal is for reading only: the checks compare the full values, so two numbers that print
// alike can still differ.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

struct Source {
  std::string path;
  json doc;
};

Bounds Union(const Bounds& a, const Bounds& b) {
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
          {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

Bounds Shifted(const Bounds& b, Vec3 by) { return {b.min + by, b.max + by}; }

// Every place a moving or pulsing thing's volume passes through.
Bounds Swept(const GameObject& g, const Bounds& rest) {
  Bounds b = rest;
  Vec3 travel{0, 0, 0};
  // A blob is looked for first, so a step component on the same object is not consulted.
  if (const auto* blob = g.GetComponent<mallowby::BlobController>()) {
    const float scale = g.GetTransform().LocalScale().x;
    // The test on `scale` also keeps the division below from dividing by zero. With scale 1,
    // scaleRange 2 and an origin at x 5, a box from 4.5 to 5.5 grows to 4 .. 6; a pulse no larger
    // than the resting scale leaves the box alone.
    if (blob->scaleRange > 0.1f && scale > 0 && blob->scaleRange > scale) {
      // The pulse scales about the blob's own origin.
      const float f = blob->scaleRange / scale;
      const Vec3 o = g.GetTransform().Position();
      b = {o + (b.min - o) * f, o + (b.max - o) * f};
    }
    travel = blob->moveRange;
  } else if (const auto* step = g.GetComponent<mallowby::StepController>()) {
    travel = step->moveRange;
  }
  // The box around both ends of the travel covers the straight way between them: 4 .. 6 moved by 3
  // gives 4 .. 9.
  return Union(b, Shifted(b, travel));
}

// One object reduced to what the measurements need. `kind` is set only for friendly blobs and
// items, whose messages use it.
struct Thing {
  std::string name, path, kind;
  Bounds b;       // swept
  Bounds rest;    // where it stands at start-up
  float scale = 1;
};

// The same object may stand in several lists; a star, for example, is both in `stars` and in
// `items`. The two pointers refer to components of the built world and are not owned.
struct Course {
  std::vector<Thing> players, goalLines, goals, grounds, enemies, friends, items, stars;
  std::vector<std::string> layouts;  // goal layout prefab names
  const PlayerController* player = nullptr;
  const ToonAnimator* animator = nullptr;
};

// Pairs each entry of a scene or prefab file with the object the loader built for it, by name among
// the candidates; objects a prefab brought along keep the path of the entry that instantiated it.
void MapEntries(const json& entries, const std::string& arrayPath, const std::vector<Transform*>& candidates,
                std::map<const GameObject*, std::string>& paths) {
  if (!entries.is_array()) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    const json& e = entries[i];
    if (!e.is_object()) continue;
    // An entry without a name of its own is looked up by its prefab's name. If neither is a
    // string, the name stays empty.
    std::string name;
    if (auto it = e.find("name"); it != e.end() && it->is_string())
      name = it->get<std::string>();
    else if (auto p = e.find("prefab"); p != e.end() && p->is_string())
      name = p->get<std::string>();
    for (Transform* t : candidates) {
      const GameObject& g = t->GetGameObject();
      // An object already claimed is skipped, so entries sharing a name pair off in order: the
      // first "Coin" entry takes the first Coin, the second entry the next one.
      if (g.Name() != name || paths.count(&g)) continue;
      const std::string path = arrayPath + "/" + std::to_string(i);
      paths[&g] = path;
      // The candidates now are the children of the matched object, so equal names elsewhere in the
      // tree cannot be mixed up.
      if (auto c = e.find("children"); c != e.end()) MapEntries(*c, path + "/children", t->Children(), paths);
      break;
    }
  }
}

// Walks the tree depth first and sorts each object into the lists its components and tags call
// for. `inherited` is the path of the nearest mapped ancestor, used for objects that have no entry
// of their own.
void Collect(Transform& t, const std::string& inherited, const std::map<const GameObject*, std::string>& paths,
             Course& course) {
  GameObject& g = t.GetGameObject();
  auto it = paths.find(&g);
  const std::string path = it != paths.end() ? it->second : inherited;
  const auto* collider = g.GetComponent<Collider>();
  Thing thing;
  thing.name = g.Name();
  thing.path = path;
  thing.scale = t.LocalScale().x;
  if (collider) {
    thing.rest = collider->WorldBounds();
  } else {
    // Without a collider the object is a single point at its position, which the range tests below
    // handle like any other box.
    const Vec3 p = t.Position();
    thing.rest = {p, p};
  }
  thing.b = Swept(g, thing.rest);
  if (const auto* pc = g.GetComponent<PlayerController>()) {
    // With several players the pointers end up on the last one, but LevelChecker stops before
    // using them unless there is exactly one.
    course.players.push_back(thing);
    course.player = pc;
    course.animator = g.GetComponent<ToonAnimator>();
  }
  if (g.GetComponent<mallowby::GoalAreaController>()) course.goalLines.push_back(thing);
  if (const auto* goal = g.GetComponent<mallowby::GoalController>()) {
    course.goals.push_back(thing);
    for (const Prefab* layout : {&goal->preGoalA, &goal->preGoalB})
      if (*layout) course.layouts.push_back(layout->Name());
  }
  // Ground needs a collider, since a bare point would be a floor of no length.
  if (collider && g.CompareTag(mallowby::tags::kGround)) course.grounds.push_back(thing);
  if (g.GetComponent<mallowby::BlobController>()) {
    if (g.CompareTag(mallowby::tags::kEnemy)) course.enemies.push_back(thing);
    if (g.CompareTag(mallowby::tags::kItemBigger)) {
      thing.kind = "friendly blob";
      course.friends.push_back(thing);
    }
  }
  const bool star = g.GetComponent<mallowby::StarController>();
  if (star) course.stars.push_back(thing);
  if (const char* kind = star                                          ? "star"
                         : g.GetComponent<mallowby::CoinController>() ? "coin"
                         : g.GetComponent<mallowby::KeyController>()  ? "key"
                                                                      : nullptr) {
    thing.kind = kind;
    course.items.push_back(thing);
  }
  for (Transform* child : t.Children()) Collect(*child, path, paths, course);
}

// The blob's reach at a size, from the player's and its animator's parameters.
class Reach {
 public:
  // Negative durations count as zero, so they cannot shorten a jump. Without an animator only the
  // spin carries the blob forward.
  Reach(const PlayerController& pc, const ToonAnimator* animator)
      : _speed(pc.speed),
        _spin(std::max(pc.SpinDuration(), 0.0f)),
        _jump(animator ? std::max(animator->JumpDuration(), 0.0f) : 0.0f) {}

  float Speed(float size) const { return _speed * PlayerController::SpeedFactor(size); }
  float Height(float size) const { return ToonAnimator::MaxHeightFor(size, false); }
  float Width(float size) const { return 2 * size; }
  // How far a jump with its spin carries the blob.
  float Distance(float size) const { return Speed(size) * (2 * _jump + _spin); }
  // How far the blob travels while its bottom is at least `h` above its take-off height, spinning at
  // the top: the rise eases out and the fall eases in, cubically, so each is above h for
  // jump * cbrt(1 - h / height).
  float DistanceAbove(float size, float h) const {
    // Division happens only for 0 < h < height, because the other cases are settled first. For
    // height 4 and h 3.5, 1 - 3.5 / 4 is 0.125 with cube root 0.5, so half of the rise and half of
    // the fall count, plus the whole spin.
    const float height = Height(size);
    if (h >= height) return 0;
    const float above = h <= 0 ? 1 : std::cbrt(1 - h / height);
    return Speed(size) * (2 * _jump * above + _spin);
  }

 private:
  float _speed, _spin, _jump;
};

// Runs the measurements on one level and appends what it finds to the caller's list. It holds
// references to the file name, course and list, so they must outlive it, and Run sorts the
// course's friends in place.
class LevelChecker {
 public:
  LevelChecker(const std::string& file, Course& course, std::vector<std::string>& problems)
      : _file(file), _c(course), _problems(problems) {}

  void Run() {
    Counts();
    // Every later measurement lies between one start and one goal line, so without exactly one of
    // each there is nothing to measure. A missing goal area or a wrong star count is reported but
    // does not stop the run.
    if (_c.players.size() != 1 || _c.goalLines.size() != 1 || !_c.player) return;
    _laneZ = _c.player->GetTransform().Position().z;
    _startX = _c.player->GetTransform().Position().x;
    _startY = _c.player->GetTransform().Position().y;
    // The near face of the goal line at rest is where the course ends.
    _goalX = _c.goalLines[0].rest.min.x;
    if (_goalX <= _startX) {
      Add(_c.goalLines[0].path, "the goal line stands behind the player's start (x " + Num(_goalX) + " <= " +
                                    Num(_startX) + ")");
      return;
    }
    Reach reach(*_c.player, _c.animator);
    // Must come first: it fills `_gains`, which SizeAt reads for the other three.
    Friends(reach);
    Gaps(reach);
    Enemies(reach);
    Items(reach);
  }

 private:
  void Add(const std::string& path, const std::string& message) { _problems.push_back(Problem(_file, path, message)); }

  // A missing object is reported at /objects, as it has no path; each surplus one is reported at
  // its own path, so three players give two lines.
  void Counts() {
    auto count = [&](const std::vector<Thing>& v, const char* what) {
      if (v.empty()) Add("/objects", std::string("no ") + what);
      for (size_t i = 1; i < v.size(); ++i) Add(v[i].path, std::string("a second ") + what);
    };
    count(_c.players, "player (PlayerController)");
    count(_c.goalLines, "goal line (GoalAreaController)");
    count(_c.goals, "goal area (GoalController)");
    if (_c.stars.size() != kStarsPerLevel)
      Add(_c.stars.size() > kStarsPerLevel ? _c.stars[kStarsPerLevel].path : "/objects",
          std::to_string(_c.stars.size()) + " star(s); a level places " + std::to_string(kStarsPerLevel));
  }

  // Edges that just meet count as on the lane. At size 1 on lane z 0 the blob covers -1 .. 1, so a
  // volume from z 1 to 2 is still met.
  bool OnLane(const Bounds& b, float size, const Reach& reach) const {
    const float half = reach.Width(size) / 2;
    return b.min.z <= _laneZ + half && b.max.z >= _laneZ - half;
  }

  // The best play's size on arriving at x: the start and every reachable friend before x.
  float SizeAt(float x) const {
    // The comparison is strict, so a friend standing at x itself is not yet eaten. With gains of
    // 0.5 at x 10 and 1 at x 20, the size is 1.5 at x 20 and 2.5 just after.
    float size = kStartSize;
    for (const auto& [at, gain] : _gains)
      if (at < x) size += gain;
    return size;
  }

  // The top of the floor under x: the highest ground there, else the last ground before it.
  float FloorAt(float x) const {
    // `_startY` is the answer when no ground lies at or before x. With grounds 0 .. 10 at height 0
    // and 15 .. 30 at height 2, x 12 gives 0 and x 15 gives 2.
    float top = _startY, lastEnd = -INFINITY;
    bool covered = false;
    for (const Thing& g : _c.grounds) {
      if (x >= g.b.min.x && x <= g.b.max.x) {
        // The first ground covering x replaces the fallback taken from an earlier one, even if it
        // is lower; only further covering grounds are compared by height. The swept box decides
        // what covers x, the resting box gives the height.
        top = covered ? std::max(top, g.rest.max.y) : g.rest.max.y;
        covered = true;
      } else if (!covered && g.b.max.x <= x && g.b.max.x > lastEnd) {
        lastEnd = g.b.max.x;
        top = g.rest.max.y;
      }
    }
    return top;
  }

  // Why the blob cannot get `b` (empty: it can).
  std::string OutOfReach(const Bounds& b, float size, const Reach& reach) const {
    if (!OnLane(b, size, reach))
      return "off the blob's lane (z " + Num(b.min.z) + " .. " + Num(b.max.z) + ", the blob covers " +
             Num(_laneZ - reach.Width(size) / 2) + " .. " + Num(_laneZ + reach.Width(size) / 2) + ")";
    const float floor = FloorAt(b.Center().x);
    // Floor plus jump height is where the blob's bottom can be, and its size on top of that gives
    // its upper edge. With floor 0, height 3 and size 1, a bottom at y 4 is reachable and one at
    // 4.1 is not.
    const float top = floor + reach.Height(size) + size;
    if (b.min.y > top)
      return "too high above the course: its bottom at y " + Num(b.min.y) + ", the blob's top at most at y " +
             Num(top) + " (size " + Num(size) + ")";
    return {};
  }

  void Friends(const Reach& reach) {
    // Going by the front edge lets every friend be judged at the size gained from the ones before
    // it; without the sort a gain could be missing when it is needed.
    std::sort(_c.friends.begin(), _c.friends.end(), [](const Thing& a, const Thing& b) { return a.b.min.x < b.b.min.x; });
    for (const Thing& f : _c.friends) {
      const float size = SizeAt(f.b.min.x);
      if (std::string why = OutOfReach(f.b, size, reach); !why.empty()) {
        Add(f.path, "friendly blob " + Quoted(f.name) + " is " + why);
        // A friend out of reach adds no size, so everything after it is measured for a smaller
        // blob.
        continue;
      }
      _gains.emplace_back(f.b.min.x, f.scale);
    }
  }

  void Gaps(const Reach& reach) {
    // A stretch of ground along x, first of one object and then of several merged ones.
    struct Span {
      float minX, maxX;
      std::string path, name;  // of the ground that ends the span
    };
    std::vector<Span> spans;
    for (const Thing& g : _c.grounds)
      if (_laneZ >= g.b.min.z && _laneZ <= g.b.max.z) spans.push_back({g.b.min.x, g.b.max.x, g.path, g.name});
    // Merging looks only at the last span, so the spans have to come in order of their start.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.minX < b.minX; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
      // With ends at 10 and a next start at 10.04 the two join, being within 10.05; a start at
      // 10.1 opens a new span.
      if (!merged.empty() && s.minX <= merged.back().maxX + kTouching) {
        // A ground lying inside the span changes nothing. A longer one passes on its path and
        // name, so a gap message names the ground at whose edge the gap begins.
        if (s.maxX > merged.back().maxX) merged.back() = {merged.back().minX, s.maxX, s.path, s.name};
      } else {
        merged.push_back(s);
      }
    }
    // Finds the span under the player, with the same tolerance at both ends; spans wholly behind
    // the start are never looked at.
    size_t i = 0;
    while (i < merged.size() && !(_startX >= merged[i].minX - kTouching && _startX <= merged[i].maxX + kTouching)) ++i;
    if (i == merged.size()) {
      Add(_c.players[0].path, "the player starts above no ground (x " + Num(_startX) + ")");
      return;
    }
    // Follows the ground until a span reaches the goal line. The return on the last span is what
    // keeps `i` within `merged`.
    for (; merged[i].maxX < _goalX; ++i) {
      const Span& here = merged[i];
      if (i + 1 == merged.size()) {
        Add(here.path, "the ground ends at x " + Num(here.maxX) + ", before the goal line at x " + Num(_goalX));
        return;
      }
      const float gap = merged[i + 1].minX - here.maxX;
      const float size = SizeAt(here.maxX);
      // A gap that is too wide gets its line and the walk goes on from the far side, so later gaps
      // are reported in the same run.
      if (gap > reach.Distance(size))
        Add(here.path, "the gap after " + Quoted(here.name) + " (x " + Num(here.maxX) + " .. " +
                           Num(merged[i + 1].minX) + ", " + Num(gap) + " wide) is beyond a jump with its spin (" +
                           Num(reach.Distance(size)) + " at size " + Num(size) + ")");
    }
  }

  // An enemy is a problem only if it blocks the lane, hangs too low to walk under and cannot be
  // cleared by a jump. It is judged at the size the blob has on reaching the enemy's swept front.
  void Enemies(const Reach& reach) {
    for (const Thing& e : _c.enemies) {
      if (e.b.min.x > _goalX) continue;  // past the goal line the run is won whatever it meets
      const float size = SizeAt(e.b.min.x);
      if (!OnLane(e.b, size, reach)) continue;
      const float floor = FloorAt(e.b.Center().x);
      if (e.b.min.y >= floor + size) continue;  // the blob walks under it
      const float h = e.b.max.y - floor;
      // The blob has to stay above the top from the moment its front edge meets the enemy until
      // its rear edge has left it. An enemy from x 10 to 12 and a blob of size 1 need 2 + 2 = 4.
      const float need = (e.b.max.x - e.b.min.x) + reach.Width(size);
      const float got = reach.DistanceAbove(size, h);
      if (got < need)
        Add(e.path, "enemy " + Quoted(e.name) + " can be neither passed beside nor jumped: " +
                        (h >= reach.Height(size) ? "its top at " + Num(h) + " is above a jump's " + Num(reach.Height(size))
                                                 : "a jump with its spin stays above its top for " + Num(got) +
                                                       ", it needs " + Num(need)) +
                        " (size " + Num(size) + ")");
    }
  }

  void Items(const Reach& reach) {
    for (const Thing& item : _c.items)
      if (std::string why = OutOfReach(item.b, SizeAt(item.b.min.x), reach); !why.empty())
        Add(item.path, item.kind + " " + Quoted(item.name) + " is " + why);
  }

  const std::string& _file;
  Course& _c;
  std::vector<std::string>& _problems;
  std::vector<std::pair<float, float>> _gains;  // x, size gained, of each reachable friend
  float _laneZ = 0, _startX = 0, _startY = 0, _goalX = 0;
};

// Builds `text` as the scene `name` into `world`; null and `error` set when it does not build.
Scene* Build(World& world, const std::string& name, const std::string& file, const std::string& text,
             std::string& error) {
  // The returned scene was created by `world`, so the caller keeps that world for as long as it
  // uses the scene.
  auto parsed = ParseAsset(file, text, error);
  if (!parsed) return nullptr;
  SceneAsset asset;
  asset.name = name;
  asset.file = file;
  asset.parsed = parsed;
  Scene* scene = world.CreateScene(name);
  return InstantiateScene(world, asset, *scene, error) ? scene : nullptr;
}

void CheckLayout(const std::string& root, const std::string& name, const Source& src, std::vector<std::string>& problems) {
  World world(root);
  LoadLayerSettings(world);
  std::string error;
  // The prefab becomes the only object of a made-up scene, which is why the first root below is
  // its instance.
  const json wrapper = {{"objects", json::array({{{"prefab", name}}})}};
  Scene* scene = Build(world, name, src.path, wrapper.dump(), error);
  if (!scene || scene->RootObjects().empty()) {
    if (!error.empty()) problems.push_back(error);
    return;
  }
  GameObject& instance = *scene->RootObjects()[0];
  // The instance stands for the root of the prefab file, so its path is empty and its children's
  // paths begin at /children, as they do in that file.
  std::map<const GameObject*, std::string> paths{{&instance, ""}};
  if (auto c = src.doc.find("children"); c != src.doc.end())
    MapEntries(*c, "/children", instance.GetTransform().Children(), paths);
  struct Block {
    std::string name, path;
    float front;
    bool last;
  };
  std::vector<Block> blocks;
  // A std::function because the lambda calls itself. It lists the blocks in tree order, which the
  // loop below takes as their intended order.
  std::function<void(Transform&, const std::string&)> walk = [&](Transform& t, const std::string& inherited) {
    GameObject& g = t.GetGameObject();
    auto it = paths.find(&g);
    const std::string path = it != paths.end() ? it->second : inherited;
    if (const auto* block = g.GetComponent<mallowby::BonusItemController>()) {
      const auto* c = g.GetComponent<Collider>();
      blocks.push_back({g.Name(), path, c ? c->WorldBounds().min.x : t.Position().x, block->isLastBonus});
    }
    for (Transform* child : t.Children()) walk(*child, path);
  };
  walk(instance.GetTransform(), "");
  // Points into `blocks`, which no longer grows from here on.
  const Block* last = nullptr;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    if (last) {
      problems.push_back(Problem(src.path, b.path, "bonus block " + Quoted(b.name) + " comes after the last block " +
                                                       Quoted(last->name) + ", which ends the run: it never counts"));
      continue;
    }
    // Each block is compared with all earlier ones, and the break limits it to one line. Fronts at
    // x 10, 20 and 15 report the third against the second; an equal front is reported too.
    for (size_t j = 0; j < i; ++j)
      if (b.front <= blocks[j].front) {
        problems.push_back(Problem(src.path, b.path, "bonus block " + Quoted(b.name) + " stands in front of the earlier " +
                                                         Quoted(blocks[j].name) + " (its volume starts at x " +
                                                         Num(b.front) + ", the earlier one's at x " +
                                                         Num(blocks[j].front) + "): " + Quoted(blocks[j].name) +
                                                         " never counts"));
        break;
      }
    if (b.last) last = &b;
  }
}

// Searches the JSON itself rather than built objects, so that each name comes with its exact
// place, such as /objects/0/components/2/sceneNamesA/1. Entries of unexpected shape are passed
// over.
void FindLevelLists(const json& entries, const std::string& arrayPath, const std::string& file,
                    std::vector<std::tuple<std::string, std::string, std::string>>& out) {
  if (!entries.is_array()) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    const json& e = entries[i];
    if (!e.is_object()) continue;
    const std::string path = arrayPath + "/" + std::to_string(i);
    if (auto comps = e.find("components"); comps != e.end() && comps->is_array())
      for (size_t j = 0; j < comps->size(); ++j) {
        const json& c = (*comps)[j];
        if (!c.is_object() || c.value("type", "") != "LevelManager") continue;
        auto names = c.find("sceneNamesA");
        if (names == c.end() || !names->is_array()) continue;
        for (size_t k = 0; k < names->size(); ++k)
          if ((*names)[k].is_string())
            out.emplace_back((*names)[k].get<std::string>(), file,
                             path + "/components/" + std::to_string(j) + "/sceneNamesA/" + std::to_string(k));
      }
    if (auto c = e.find("children"); c != e.end()) FindLevelLists(*c, path + "/children", file, out);
  }
}

}  // namespace

// Takes only files that `passed` accepts, since the others already have lines of their own. Each
// listed level and each goal layout is examined once, however often it is named.
std::vector<std::string> CheckLevels(const std::string& root, const std::vector<AssetFile>& files,
                                     const std::function<bool(const std::string&)>& passed) {
  std::vector<std::string> problems;
  std::map<std::string, Source> scenes, prefabs;
  for (const AssetFile& f : files) {
    auto& into = f.isScene ? scenes : prefabs;
    // The first accepted file of a name is kept and later ones are ignored.
    if (into.count(f.name) || !passed(f.path)) continue;
    Source src;
    std::string text, error;
    if (mallowby::ReadWholeFile(f.path, kMaxAssetBytes, text, error) != mallowby::ReadStatus::Ok) continue;
    // With exceptions switched off, invalid text yields a discarded value, which is not an object
    // and so is dropped by the next test.
    src.doc = json::parse(text, nullptr, false);
    if (!src.doc.is_object()) continue;
    src.path = f.path;
    into.emplace(f.name, std::move(src));
  }
  std::vector<std::tuple<std::string, std::string, std::string>> listed;  // level, listing file, JSON path
  for (const auto& [name, src] : scenes)
    if (auto objects = src.doc.find("objects"); objects != src.doc.end())
      FindLevelLists(*objects, "/objects", src.path, listed);

  std::set<std::string> levelsDone, layoutsDone;
  for (const auto& entry : listed) {
    // Named copies, not a structured binding: the lambdas below capture them.
    const std::string& level = std::get<0>(entry);
    const std::string& listFile = std::get<1>(entry);
    const std::string& listPath = std::get<2>(entry);
    // A name listed again is skipped, so a missing level is reported only at the first place that
    // lists it.
    if (!levelsDone.insert(level).second) continue;
    auto it = scenes.find(level);
    if (it == scenes.end()) {
      // Looks through all files, not just the accepted ones, to tell a level without a file from
      // one whose file was left out of `scenes`.
      const bool exists = std::any_of(files.begin(), files.end(),
                                      [&](const AssetFile& f) { return f.isScene && f.name == level; });
      if (!exists) problems.push_back(Problem(listFile, listPath, "no scene file for the level " + Quoted(level)));
      continue;  // a file that failed its own check is reported there
    }
    const Source& src = it->second;
    // A fresh world for every level keeps their objects apart. It is declared before the scene
    // pointers and the course, which are used only while it lives.
    World world(root);
    LoadLayerSettings(world);
    std::string error;
    Scene* scene = Build(world, level, src.path, src.doc.dump(), error);
    if (!scene) {
      problems.push_back(error);
      continue;
    }
    std::vector<Transform*> roots;
    for (GameObject* g : scene->RootObjects()) roots.push_back(&g->GetTransform());
    std::map<const GameObject*, std::string> paths;
    if (auto objects = src.doc.find("objects"); objects != src.doc.end()) MapEntries(*objects, "/objects", roots, paths);
    Course course;
    for (Transform* t : roots) Collect(*t, "/objects", paths, course);
    LevelChecker(src.path, course, problems).Run();
    for (const std::string& layout : course.layouts) {
      // Levels may share a layout; the first level to use it has it checked, and the set spans all
      // levels for that reason.
      if (!layoutsDone.insert(layout).second) continue;
      if (auto p = prefabs.find(layout); p != prefabs.end()) CheckLayout(root, layout, p->second, problems);
    }
  }
  return problems;
}

}  // namespace mb::assets
