// The broadphase and the contact bookkeeping against brute force, over random boxes of every width
// moving, growing, appearing and going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/Broadphase.h"
#include "tests/engine/physics/PhysicsTestKit.h"

namespace {

// Widths from 0 to about 300 along x so that many tiers are in use; courses run along x.
mb::Bounds RandomBox(std::mt19937& rng) {
  std::uniform_real_distribution<float> x(0, 400), y(0, 10), unit(0, 1);
  // One box in twenty is 20 to 300 wide; the rest take 4 times a product of two draws, which
  // favours narrow ones: draws of 0.5 and 0.5 give width 1.
  float w = unit(rng) < 0.05f ? 20 + 280 * unit(rng) : 4 * unit(rng) * unit(rng);
  float h = unit(rng) < 0.1f ? 0 : 2 * unit(rng);
  // Depth is 1 and min z lies between 0 and 1, so any two boxes overlap in z and only x and y
  // decide a hit.
  mb::Vec3 min{x(rng), y(rng), unit(rng)};
  return {min, min + mb::Vec3{w, h, 1}};
}

}  // namespace

// The arrays truth, present and bits, indexed by entry id, mirror each change made to the
// broadphase, and a plain scan over them gives the expected answer. An edit made to one side only
// would show up as a false mismatch. The fixed seed repeats the same run.
TEST(Broadphase, QueriesMatchBruteForceWhileEntriesMoveChangeTierAndGoAway) {
  std::mt19937 rng(7);
  mb::Broadphase bp;
  std::vector<mb::Bounds> truth(600);
  std::vector<bool> present(600, false);
  std::vector<uint32_t> bits(600);
  for (uint32_t i = 0; i < 600; ++i) {
    truth[i] = RandomBox(rng);
    // Ids take bits 1, 2 and 4 in turn, and keep them when erased and inserted again.
    bits[i] = 1u << (i % 3);
    bp.Insert(i, truth[i], bits[i]);
    present[i] = true;
  }
  std::uniform_int_distribution<uint32_t> pick(0, 599);
  std::uniform_real_distribution<float> step(-2, 2);
  for (int round = 0; round < 60; ++round) {
    for (int k = 0; k < 40; ++k) {
      uint32_t i = pick(rng);
      // Absent ids are handled first, so Erase and Move are called only for entries the broadphase
      // holds. Of the 40 picks, k = 0, 10, 20, 30 may erase and k = 7, 14, 21, 28, 35 may jump;
      // the others drift.
      if (!present[i]) {
        truth[i] = RandomBox(rng);
        bp.Insert(i, truth[i], bits[i]);
        present[i] = true;
      } else if (k % 10 == 0) {
        bp.Erase(i);
        present[i] = false;
      } else if (k % 7 == 0) {
        truth[i] = RandomBox(rng);  // jumps and usually changes tier
        bp.Move(i, truth[i]);
      } else {
        mb::Vec3 d{step(rng), step(rng) * 0.1f, 0};
        truth[i] = {truth[i].min + d, truth[i].max + d};
        bp.Move(i, truth[i]);
      }
    }
    // Four rounds in five query straight after the edits with no Prepare, so results must be exact
    // without it too.
    if (round % 5 == 0) bp.Prepare();
    for (int q = 0; q < 20; ++q) {
      mb::Bounds box = RandomBox(rng);
      // Even queries use 0b101, which leaves out the ids whose bit is 2, that is i % 3 == 1.
      uint32_t mask = q % 2 ? ~0u : 0b101u;
      std::set<uint32_t> expected, got;
      for (uint32_t i = 0; i < 600; ++i)
        if (present[i] && (bits[i] & mask) && truth[i].Intersects(box)) expected.insert(i);
      bp.Query(box, mask, [&](uint32_t id, const mb::Bounds& b) {
        // The set alone would hide a repeated id, so the insert result is checked as well.
        EXPECT_TRUE(got.insert(id).second) << "reported twice";
        EXPECT_EQ(b, truth[id]);
      });
      ASSERT_EQ(got, expected) << "round " << round;
    }
  }
  size_t count = static_cast<size_t>(std::count(present.begin(), present.end(), true));
  EXPECT_EQ(bp.Count(), count);
}

// A crowd spread as deep along y or z as along x is cut into bands; a course along x never is. Either
// way every query finds what brute force finds while entries drift across bands, jump, grow tall, go
// away and come back, and the band cut follows the crowd.
TEST(Broadphase, BandedFieldsAndUnbandedStripsMatchBruteForce) {
  struct Case {
    const char* name;
    mb::Vec3 spread;  // of the min corners
    // Whether BandCount(0) must be above one, both after the first Prepare and after all rounds.
    bool banded;
  };
  const Case cases[] = {
      {"field in x and y", {400, 400, 1}, true},
      {"field in x and z", {400, 2, 400}, true},
      {"strip along x", {4000, 10, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr uint32_t kCount = 1500;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1);
    auto randomBox = [&] {
      mb::Vec3 min{c.spread.x * unit(rng), c.spread.y * unit(rng), c.spread.z * unit(rng)};
      mb::Vec3 size{0.2f + 3 * unit(rng), 0.2f + 3 * unit(rng), 0.2f + 3 * unit(rng)};
      // About 30 of the 1500 boxes become 150 deep in y and z, against at most 3.2 for the others.
      if (unit(rng) < 0.02f) size.y = size.z = 150;  // a few tall ones: bands reach further
      return mb::Bounds{min, min + size};
    };
    mb::Broadphase bp;
    std::vector<mb::Bounds> truth(kCount);
    std::vector<bool> present(kCount, true);
    for (uint32_t i = 0; i < kCount; ++i) {
      truth[i] = randomBox();
      bp.Insert(i, truth[i], 1);
    }
    bp.Prepare();
    EXPECT_EQ(bp.BandCount(0) > 1, c.banded);
    std::uniform_int_distribution<uint32_t> pick(0, kCount - 1);
    for (int round = 0; round < 30; ++round) {
      // Up to 8 picks erase (k = 0, 25 to 175) and up to 22 jump (k = 9, 18 to 198); a pick that
      // lands on an absent id inserts it instead.
      for (int k = 0; k < 200; ++k) {
        uint32_t i = pick(rng);
        if (!present[i]) {
          truth[i] = randomBox();
          bp.Insert(i, truth[i], 1);
          present[i] = true;
        } else if (k % 25 == 0) {
          bp.Erase(i);
          present[i] = false;
        } else if (k % 9 == 0) {
          truth[i] = randomBox();
          bp.Move(i, truth[i]);
        } else {
          const mb::Vec3 d{8 * unit(rng) - 4, 8 * unit(rng) - 4, 8 * unit(rng) - 4};  // across bands
          truth[i] = {truth[i].min + d, truth[i].max + d};
          bp.Move(i, truth[i]);
        }
      }
      if (round == 10)  // the crowd moves out to twice the field: the cut is made again
        for (uint32_t i = 0; i < kCount; ++i)
          if (present[i]) {
            // Shifting a box by its own min corner doubles that corner and keeps the size: 100 to
            // 102 becomes 200 to 202. Boxes placed later still use the original spread, so the two
            // crowds mix.
            const mb::Vec3 d = truth[i].min;
            truth[i] = {truth[i].min + d, truth[i].max + d};
            bp.Move(i, truth[i]);
          }
      bp.Prepare();
      for (int q = 0; q < 30; ++q) {
        const uint32_t around = pick(rng);
        // Only a present entry can be the centre of QueryAround; an absent pick falls back to a
        // random box.
        const bool useAround = q % 2 && present[around];
        mb::Bounds box = useAround ? truth[around] : randomBox();
        // Grown by the same 0.5 that QueryAround gets as its margin, so the scan and the query
        // cover the same space. The scan also finds the centre entry itself, so QueryAround has to
        // report it too.
        if (useAround) box = {box.min - mb::Vec3{0.5f, 0.5f, 0.5f}, box.max + mb::Vec3{0.5f, 0.5f, 0.5f}};
        std::set<uint32_t> expected, got;
        for (uint32_t i = 0; i < kCount; ++i)
          if (present[i] && truth[i].Intersects(box)) expected.insert(i);
        auto visit = [&](uint32_t id, const mb::Bounds& b) {
          EXPECT_TRUE(got.insert(id).second) << "reported twice";
          EXPECT_EQ(b, truth[id]);
        };
        if (useAround)
          bp.QueryAround(around, ~0u, 0.5f, visit);
        else
          bp.Query(box, ~0u, visit);
        ASSERT_EQ(got, expected) << "round " << round << (useAround ? " around" : "");
      }
    }
    EXPECT_EQ(bp.BandCount(0) > 1, c.banded);
  }
}

// Random edits are followed by one Step, after which the contact list must equal a check of all
// object pairs. Layers 1 and 2 are set not to collide, so the layer filter is exercised as well.
TEST(ContactBookkeeping, ContactsMatchBruteForceOverRandomMotion) {
  std::mt19937 rng(11);
  mb::World world;
  mb::PhysicsWorld physics(world);
  physics.SetLayerCollision(1, 2, false);
  std::vector<mb::GameObject*> objects;
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < 300; ++i) {
    mb::Bounds b = RandomBox(rng);
    mb::GameObject* g = world.CreateGameObject("O" + std::to_string(i));
    g->SetLayer(i % 3);
    g->GetTransform().SetPosition(b.Center());
    auto* box = g->AddComponent<mb::BoxCollider>();
    box->SetSize(b.Size());
    box->SetTrigger(unit(rng) < 0.6f);
    objects.push_back(g);
  }
  int enters = 0, exits = 0;
  // Every object's Counter adds to the same two tallies, through pointers that must be set before
  // the first Step.
  struct Counter : mb::Component {
    int* enters;
    int* exits;
    void OnTriggerEnter(mb::Collider&) override { ++*enters; }
    void OnTriggerExit(mb::Collider&) override { ++*exits; }
  };
  for (mb::GameObject* g : objects) {
    auto* c = g->AddComponent<Counter>();
    c->enters = &enters;
    c->exits = &exits;
  }
  // Puts the lower address first, so (a, b) and (b, a) give one key whichever order the contact
  // list uses.
  auto pairKey = [](mb::Collider* a, mb::Collider* b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); };
  for (int frame = 0; frame < 40; ++frame) {
    for (int k = 0; k < 30; ++k) {
      mb::GameObject* g = objects[static_cast<size_t>(rng() % objects.size())];
      auto& t = g->GetTransform();
      // Values 4 to 6 fall to the default, so three edits in seven are moves and each other kind
      // gets one in seven.
      switch (rng() % 7) {
        case 0:
          g->SetLayer(static_cast<int>(rng() % 3));
          break;
        case 1:
          g->SetActive(!g->ActiveSelf());
          break;
        case 2: {
          auto* box = g->GetComponent<mb::BoxCollider>();
          // Widths only ever grow here: 2 becomes 3, then 4.5.
          box->SetSize(mb::Scale(box->Size(), {1.5f, 1, 1}));
          break;
        }
        case 3: {
          auto* box = g->GetComponent<mb::BoxCollider>();
          box->SetTrigger(!box->IsTrigger());
          break;
        }
        default:
          t.SetPosition(t.Position() + mb::Vec3{unit(rng) * 4 - 2, unit(rng) - 0.5f, 0});
      }
    }
    // Cleared after the edits, so the tallies hold only what this Step notifies.
    enters = exits = 0;
    world.Step(1.0f / 60);
    std::set<std::pair<mb::Collider*, mb::Collider*>> expected, got;
    for (size_t i = 0; i < objects.size(); ++i)
      for (size_t j = i + 1; j < objects.size(); ++j) {
        auto* a = objects[i]->GetComponent<mb::BoxCollider>();
        auto* b = objects[j]->GetComponent<mb::BoxCollider>();
        if (!objects[i]->ActiveInHierarchy() || !objects[j]->ActiveInHierarchy()) continue;
        // A pair counts when at least one side is a trigger; two solid boxes are not expected in
        // the list.
        if (!(a->IsTrigger() || b->IsTrigger())) continue;
        if (!physics.GetLayerCollision(objects[i]->Layer(), objects[j]->Layer())) continue;
        // Touching within the contact skin.
        const mb::Vec3 skin{mb::PhysicsWorld::kContactSkin, mb::PhysicsWorld::kContactSkin,
                            mb::PhysicsWorld::kContactSkin};
        // Only one box is grown, so a gap of up to one skin counts as touching; growing both would
        // allow two.
        const mb::Bounds grown{a->WorldBounds().min - skin, a->WorldBounds().max + skin};
        if (grown.Intersects(b->WorldBounds())) expected.insert(pairKey(a, b));
      }
    std::vector<std::pair<mb::Collider*, mb::Collider*>> contacts;
    physics.GetContacts(contacts);
    // A pair listed twice, even with its sides swapped, fails here.
    for (auto& [a, b] : contacts) EXPECT_TRUE(got.insert(pairKey(a, b)).second);
    ASSERT_EQ(got, expected) << "frame " << frame;
    // Every notified start and end reaches both sides.
    EXPECT_EQ(enters % 2, 0);
    // Three partings, for example, must give six exits.
    EXPECT_EQ(exits % 2, 0);
  }
}
