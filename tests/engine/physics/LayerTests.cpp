// The layer collision table: in code, from layers.json, and the box collider in scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using mbtest::PhysicsTest;

namespace {

// The LayerFile tests further down use plain TEST instead of this fixture, because those that need
// a world must build it on an asset directory of their own.
class Layers : public PhysicsTest {};

// An asset directory holding only settings/layers.json; removed with the object.
class TempAssets {
 public:
  explicit TempAssets(const std::string& layersJson) {
    // The object's address keeps directories of objects alive at the same time apart, and the test
    // name separates processes that happen to reuse an address. current_test_info() is null
    // outside a running test, so build this object inside a test body.
    _dir = std::filesystem::temp_directory_path() /
           ("mb_physics_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(_dir / "settings");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // world reads it.
    std::ofstream(_dir / "settings" / "layers.json") << layersJson;
  }
  // Declare the object before the world that uses its path: destruction runs in reverse, so the
  // directory then outlives the world.
  ~TempAssets() { std::filesystem::remove_all(_dir); }
  std::string Path() const { return _dir.string(); }

 private:
  std::filesystem::path _dir;
};

// A member without its braces, so each test can append its own "collisions". A name's place in the
// list is its layer number: UI is 1, Invincible 3, Ground 4, Blob 5.
constexpr const char* kLayers = R"("layers": ["Default", "UI", "Player", "Invincible", "Ground", "Blob"])";

}  // namespace

TEST_F(Layers, PairsOfLayersThatDoNotCollideNeverTouchAndAChangeTakesEffectNextFrame) {
  physics.SetLayerCollision(2, 5, false);
  EXPECT_FALSE(physics.GetLayerCollision(5, 2));
  EXPECT_TRUE(physics.GetLayerCollision(2, 2));
  // On x, Player spans -0.5 to 0.5, Blob 0 to 1 and Mate -1.1 to -0.1. Player overlaps both
  // others, but Mate and Blob never meet, so the 2-5 pair alone decides whether there are one or
  // two contacts.
  Box("Player", {{0, 0, 0}, {1, 1, 1}, true, 2});
  Box("Blob", {{0.5f, 0, 0}, {1, 1, 1}, true, 5});
  Box("Mate", {{-0.6f, 0, 0}, {1, 1, 1}, true, 2});
  Frame();
  EXPECT_EQ(Heard(), "Player enter Mate, Mate enter Player");

  physics.SetLayerCollision(5, 2, true);
  Frame();
  EXPECT_EQ(physics.ContactCount(), 2u);
  // Drops the enter lines of the renewed contact, so the next check sees only what ending it
  // writes.
  Heard();
  physics.SetLayerCollision(2, 5, false);
  Frame();
  EXPECT_EQ(Heard(), "");  // ended silently
  EXPECT_EQ(physics.ContactCount(), 1u);
}

TEST(LayerFile, TheCollisionsListIsAppliedInOrderWithWildcards) {
  // Order matters: the wildcard clears UI against every layer, itself included, and the last entry
  // then restores UI with UI. Swapped, that pair would end up cleared.
  TempAssets assets(std::string("{") + kLayers + R"(,
    "collisions": [["Invincible", "Blob", false], ["UI", "*", false], ["UI", "UI", true]]})");
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::World world(assets.Path());
  mb::PhysicsWorld physics(world);
  EXPECT_FALSE(physics.GetLayerCollision(3, 5));
  EXPECT_FALSE(physics.GetLayerCollision(5, 3));
  EXPECT_TRUE(physics.GetLayerCollision(3, 4));
  for (int other : {0, 2, 3, 4, 5}) EXPECT_FALSE(physics.GetLayerCollision(1, other)) << other;
  EXPECT_TRUE(physics.GetLayerCollision(1, 1));
  EXPECT_EQ(physics.LayerMask("Ground"), 1u << 4);
  EXPECT_EQ(physics.LayerMask("Nope"), 0u);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
}

TEST(LayerFile, ABadCollisionsListIsReportedOnceAndEveryPairCollides) {
  struct Case {
    const char* collisions;
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"Invincible": "Blob"})", "expected a list"},
      {R"([["Invincible", "Blob", false], ["Invincible", "Blob"]])", "collisions[1]"},
      {R"([["Invincible", "Blob", "no"]])", "collisions[0]"},
      {R"([["Invincible", "Blobs", false]])", "unknown layer \"Blobs\""},
  };
  for (const Case& c : cases) {
    TempAssets assets(std::string("{") + kLayers + R"(, "collisions": )" + c.collisions + "}");
    mb::MemorySink log;
    mb::ScopedLogSink scope(log);
    mb::World world(assets.Path());
    mb::PhysicsWorld physics(world);
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u) << c.collisions;
    EXPECT_EQ(log.CountContaining(c.mentions), 1u) << c.collisions;
    EXPECT_TRUE(log.Contains("layers.json")) << c.collisions;
    EXPECT_TRUE(physics.GetLayerCollision(3, 5)) << c.collisions;
  }
}

TEST(LayerFile, NoFileNoListOrAnUnreadableFileLeaveEveryPairColliding) {
  mb::LayerTable table;
  table.Add("Blob");
  mb::LayerCollisionMatrix matrix;
  EXPECT_TRUE(matrix.LoadFile("/nonexistent/layers.json", table));
  EXPECT_TRUE(matrix.LoadText(R"({"layers": ["Default", "Blob"]})", "x", table));
  // Clears a pair so that the failed load below has something to undo: loading starts again from a
  // table where every pair collides.
  matrix.Set(0, 1, false);
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  // The core's layer loader reports a file that is not JSON; this reader stays quiet about it.
  EXPECT_TRUE(matrix.LoadText("{not json", "x", table));
  EXPECT_TRUE(matrix.Collides(0, 1));
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
  // Layer numbers outside the table are answered, not rejected: 32 collides with nothing and -1
  // has an empty mask.
  EXPECT_FALSE(matrix.Collides(0, 32));
  EXPECT_EQ(matrix.Mask(-1), 0u);
}

TEST_F(Layers, BoxCollidersComeFromSceneFilesWithTheirFields) {
  world.Assets().AddPrefabText("Coin", R"({"name": "Coin", "layer": 2, "transform": {"position": [4, 0, 0]},
      "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [2, 1, 2], "isTrigger": true}]})");
  mb::GameObject* coin = world.Instantiate(world.LoadPrefab("Coin"));
  ASSERT_NE(coin, nullptr);
  auto* box = coin->GetComponent<mb::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsTrigger());
  // Position plus centre is (4, 0.5, 0), and half the size is (1, 0.5, 1), which gives x 3 to 5, y
  // 0 to 1 and z -1 to 1.
  EXPECT_EQ(box->WorldBounds(), (mb::Bounds{{3, 0, -1}, {5, 1, 1}}));
  EXPECT_EQ(box->AttachedPhysics(), &physics);
  Box("Player", {{4, 0.5f, 0}, {1, 1, 1}, false, 2});
  Frame();
  // The coin came from a prefab without a recorder, so only the player's side reaches the journal.
  // One trigger in the pair is enough: the player's box is solid.
  EXPECT_EQ(Heard(), "Player enter Coin");
}
