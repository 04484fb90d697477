// Gathering a frame on the CPU: batching, culling, transparency order, shadows and the look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Serialization.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/DrawList.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

using mb::DrawList;
using mb::MeshKind;

// Many tests build the same list more than once, so each Build has to replace the previous frame's
// contents instead of adding to them.
class DrawLists : public mbtest::RenderWorldTest {
 protected:
  DrawList list;
};

TEST_F(DrawLists, ThreeHundredObjectsOfFourKindsMakeFourInstancedBatches) {
  const MeshKind kinds[] = {MeshKind::Box, MeshKind::Blob, MeshKind::Disc, MeshKind::Star};
  // Cycling through the kinds gives 300 / 4 = 75 instances each, interleaved in scene order, so
  // batching has to gather equal meshes that are not neighbours. The grid spans x -4 to 3.6 and y
  // -2 to 2.2, inside the narrow portrait view, so nothing is culled.
  for (int i = 0; i < 300; ++i)
    AddMesh("Item", kinds[i % 4], {static_cast<float>(i % 20) * 0.4f - 4, static_cast<float>(i / 20) * 0.3f - 2, 5},
            {0.2f + 0.002f * static_cast<float>(i), 0.5f, 0.7f, 1});
  list.Build(world, 9.0f / 16.0f);
  ASSERT_EQ(list.MeshBatches().size(), 4u);
  EXPECT_EQ(list.DrawCallCount(), 4);
  EXPECT_EQ(list.MeshInstances().size(), 300u);
  for (const mb::DrawBatch& b : list.MeshBatches()) {
    EXPECT_EQ(b.count, 75u);
    EXPECT_FALSE(b.transparent);
  }
  // Colour is per instance, so it never splits a batch; a texture does.
  world.FindByPath("Item")->GetComponent<mb::MeshRenderer>()->texture = "Checker";
  list.Build(world, 9.0f / 16.0f);
  EXPECT_EQ(list.MeshBatches().size(), 5u);
}

TEST_F(DrawLists, SmallFarRoundMeshesUseTheirCoarseDetailInTheirOwnBatch) {
  // With the camera at z = -10, the near blob is 5 units away and the far one 70. The box at the
  // same far depth shows that distance alone does not select coarse detail.
  AddMesh("Near", MeshKind::Blob, {0, 0, -5});
  AddMesh("Far", MeshKind::Blob, {0, 0, 60});
  AddMesh("Far Box", MeshKind::Box, {1, 0, 60});
  list.Build(world, 1);
  ASSERT_EQ(list.MeshBatches().size(), 3u);
  int coarseBlobs = 0, coarseBoxes = 0;
  for (const mb::DrawBatch& b : list.MeshBatches()) {
    bool coarse = b.detail == mb::MeshDetail::Coarse;
    coarseBlobs += coarse && b.mesh == MeshKind::Blob ? static_cast<int>(b.count) : 0;
    coarseBoxes += coarse && b.mesh == MeshKind::Box ? 1 : 0;
  }
  EXPECT_EQ(coarseBlobs, 1);
  EXPECT_EQ(coarseBoxes, 0);
}

TEST_F(DrawLists, LeavesOutWhatTheCameraCannotSeeOrIsSwitchedOff) {
  AddMesh("Visible", MeshKind::Box, {0, 0, 0});
  AddMesh("Behind", MeshKind::Box, {0, 0, -20});
  // This box and the one behind the camera make up the culled count of 2. The inactive and
  // disabled ones below are left out without being counted as culled.
  AddMesh("FarLeft", MeshKind::Box, {-60, 0, 0});
  AddMesh("Inactive", MeshKind::Box, {1, 0, 0})->GetGameObject().SetActive(false);
  AddMesh("Disabled", MeshKind::Box, {-1, 0, 0})->SetEnabled(false);
  // A big object whose centre is out of view still reaches into it.
  AddMesh("Wide", MeshKind::Box, {-30, 0, 0})->GetTransform().SetLocalScale({56, 1, 1});
  list.Build(world, 1);
  EXPECT_EQ(list.MeshInstances().size(), 2u);
  EXPECT_EQ(list.CulledCount(), 2);
}

TEST_F(DrawLists, TransparentObjectsComeAfterOpaqueOnesFarthestFirst) {
  // Alpha below 1 makes an object transparent. The scene order here is neither the depth order nor
  // opaque first, so the expected order can only come from sorting.
  AddMesh("Near", MeshKind::Sphere, {0, 0, 0}, {1, 0, 0, 0.5f});
  AddMesh("Far", MeshKind::Sphere, {0, 0, 20}, {0, 1, 0, 0.5f});
  AddMesh("Solid", MeshKind::Sphere, {0, 0, 10}, {0, 0, 1, 1});
  // Lies in depth between the two transparent spheres. Merging those into one batch would draw one
  // of them on the wrong side of this box, so three transparent batches remain.
  AddMesh("Mid", MeshKind::Box, {0, 0, 10}, {0, 0, 1, 0.5f});
  list.Build(world, 1);
  const auto& batches = list.MeshBatches();
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_FALSE(batches[0].transparent);
  const auto& inst = list.MeshInstances();
  // Element 14 of the column-major matrix is the z translation. Each batch here holds one
  // instance, so its first instance stands for the whole batch.
  auto zOf = [&](const mb::DrawBatch& b) { return inst[b.first].model[14]; };
  EXPECT_EQ(zOf(batches[1]), 20);
  EXPECT_EQ(zOf(batches[2]), 10);
  EXPECT_EQ(zOf(batches[3]), 0);
  // Transparent runs of one mesh merge only when nothing else lies between them in depth.
  EXPECT_TRUE(batches[1].transparent && batches[2].transparent && batches[3].transparent);
}

TEST_F(DrawLists, WithoutAnyCameraNothingIsGatheredAndAnUntaggedCameraStillDraws) {
  AddMesh("Box", MeshKind::Box, {0, 0, 0});
  camera->SetTag("Untagged");
  list.Build(world, 1);
  // hasCamera speaks only of the main camera, which is found by its tag; it does not tell whether
  // anything is drawn. Check Passes() for that.
  EXPECT_FALSE(list.View().hasCamera);  // no main camera...
  EXPECT_EQ(list.DrawCallCount(), 1);   // ...but a camera all the same
  cam->SetEnabled(false);
  list.Build(world, 1);
  EXPECT_TRUE(list.Passes().empty());
  EXPECT_EQ(list.DrawCallCount(), 0);
  EXPECT_EQ(list.View().background, (mb::Color{0, 0, 0, 1}));
}

TEST_F(DrawLists, AnUnusableLensIsReportedOnceAndReplaced) {
  AddMesh("Box", MeshKind::Box, {0, 0, 0});
  // A zero field of view and a near plane beyond the far plane each make a projection impossible.
  // The box must still be drawn with a substitute lens, and the second Build must not repeat the
  // message.
  cam->fieldOfView = 0;
  cam->nearClip = 5;
  cam->farClip = 1;
  list.Build(world, 1);
  list.Build(world, 1);
  EXPECT_EQ(log.CountContaining("unusable lens"), 1u);
  EXPECT_EQ(list.MeshInstances().size(), 1u);
}

TEST_F(DrawLists, NonFiniteTransformsAreSkippedWithOneWarning) {
  AddMesh("Box", MeshKind::Box, {0, 0, 0});
  // One NaN and one infinity, since a test for either alone would let the other through. NaN also
  // compares false with everything, so ordinary bounds comparisons cannot be relied on to reject
  // it. Two bad objects over two builds still give a single warning.
  AddMesh("Broken", MeshKind::Box, {NAN, 0, 0});
  AddMesh("Broken2", MeshKind::Box, {0, INFINITY, 0});
  list.Build(world, 1);
  list.Build(world, 1);
  EXPECT_EQ(list.MeshInstances().size(), 1u);
  EXPECT_EQ(log.CountContaining("not finite"), 1u);
}

// Adds a platform to every test, so a shadow has ground to find.
class Shadows : public DrawLists {
 protected:
  // A unit blob standing `height` above a platform whose top is at y = 1.
  mb::BlobShadow* Blob(float x, float height) {
    mb::GameObject* root = world.CreateGameObject("Blob");
    // The root carries the position and the model sits at its origin, so the blob's feet are at 1
    // + height. The shadow component goes on the model, which lets the model's scale shape the
    // shadow.
    root->GetTransform().SetLocalPosition({x, 1 + height, 0});
    auto* model = AddMesh("Model", MeshKind::Blob, {0, 0, 0}, {1, 0.6f, 0.8f, 1}, &root->GetTransform());
    return model->GetGameObject().AddComponent<mb::BlobShadow>();
  }
  void SetUp() override {
    DrawLists::SetUp();
    // The unit box centred at y = 0.5 and scaled by (6, 1, 4) covers x -3 to 3 and z -2 to 2, with
    // its top at y = 1.
    AddMesh("Platform", MeshKind::Box, {0, 0.5f, 0})->GetTransform().SetLocalScale({6, 1, 4});
  }
};

TEST_F(Shadows, FallOnTheGroundBelowAndFadeWithHeight) {
  mb::BlobShadow* resting = Blob(0, 0);
  mb::BlobShadow* jumping = Blob(2, 4);
  // x = 4 is past the platform's edge at 3, so the probe finds nothing below and the shadow falls
  // back to groundHeight.
  mb::BlobShadow* offEdge = Blob(4, 0);  // beyond the platform: the default ground height
  offEdge->groundHeight = -3;
  list.Build(world, 1);
  const auto& s = list.Shadows();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[0].center.y, 1, 1e-5f);
  EXPECT_NEAR(s[0].opacity, resting->opacity, 1e-5f);
  EXPECT_NEAR(s[0].radius, resting->radius, 1e-5f);
  EXPECT_NEAR(s[1].center.y, 1, 1e-5f);
  // Four units up, the default fade leaves half the opacity while the radius grows: a higher blob
  // has a fainter, wider shadow.
  EXPECT_NEAR(s[1].opacity, jumping->opacity * 0.5f, 1e-5f);
  EXPECT_GT(s[1].radius, jumping->radius);
  EXPECT_NEAR(s[2].center.y, -3, 1e-5f);
  // One call for the platform, one for the three blobs, and one for the shadows together.
  EXPECT_EQ(list.DrawCallCount(), 3);  // boxes, blobs, all shadows at once
}

TEST_F(Shadows, IgnoreTheirOwnMeshAndFollowTheModelsSize) {
  mb::BlobShadow* shadow = Blob(0, 2);
  // The caster's own box sits under it inside its hierarchy: not its ground.
  AddMesh("Own Box", MeshKind::Box, {0, -0.5f, 0}, {1, 1, 1, 1}, &shadow->GetTransform());
  shadow->GetTransform().SetLocalScale({2, 0.5f, 1.5f});
  // Switches off the effect of height, so the radius check sees only the model's scale. The result
  // is doubled, following the x scale of 2 and not the 0.5 or 1.5 of the other axes.
  shadow->fadeHeight = 0;
  list.Build(world, 1);
  ASSERT_EQ(list.Shadows().size(), 1u);
  EXPECT_NEAR(list.Shadows()[0].center.y, 1, 1e-5f);
  EXPECT_NEAR(list.Shadows()[0].radius, shadow->radius * 2, 1e-5f);

  // The platform is still below, with its top at 1; with probing off it must be ignored in favour
  // of groundHeight.
  shadow->probeGround = false;
  shadow->groundHeight = 0.25f;
  list.Build(world, 1);
  EXPECT_NEAR(list.Shadows()[0].center.y, 0.25f, 1e-5f);
}

TEST_F(DrawLists, FacesFollowTheirModelAndDrawTogether) {
  auto* model = AddMesh("Model", MeshKind::Blob, {1, 0, 0});
  model->GetTransform().SetLocalScale({2, 0.5f, 2});
  for (mb::FaceExpression e : {mb::FaceExpression::Squash, mb::FaceExpression::Stretch}) {
    mb::GameObject* face = world.CreateGameObject("Face", &model->GetTransform());
    face->GetTransform().SetLocalPosition({0, 0.5f, -0.5f});
    face->AddComponent<mb::FaceSprite>()->expression = e;
  }
  list.Build(world, 1);
  ASSERT_EQ(list.Faces().size(), 2u);
  const mb::FaceInstance& f = list.Faces()[0];
  // The first parameter carries the expression as a number, 1 for Squash and 2 for Stretch. Being
  // per instance, it lets faces with different expressions share one draw.
  EXPECT_EQ(f.params[0], 1.0f);
  EXPECT_EQ(list.Faces()[1].params[0], 2.0f);
  EXPECT_NEAR(f.model[0], 2, 1e-5f);     // x scale inherited
  EXPECT_NEAR(f.model[5], 0.5f, 1e-5f);  // squash inherited
  // Element 13 is the y translation: the local offset 0.5 is squashed by the model's y scale of
  // 0.5 to 0.25, so the face stays on the flattened surface.
  EXPECT_NEAR(f.model[13], 0.25f, 1e-5f);
  // One call for the model and one for both faces.
  EXPECT_EQ(list.DrawCallCount(), 2);
}

TEST_F(DrawLists, TheLatestEnabledSettingsWinAndDefaultsReturnWithoutAny) {
  auto* first = world.CreateGameObject("Look A")->AddComponent<mb::RenderSettings>();
  first->fogStart = 5;
  auto* second = world.CreateGameObject("Look B")->AddComponent<mb::RenderSettings>();
  second->fogStart = 7;
  // Deliberately not of unit length: the gathered environment must hold the normalised direction,
  // so y is expected to be -1.
  second->lightDirection = {0, -2, 0};
  list.Build(world, 1);
  EXPECT_EQ(list.Environment().fogStart, 7);
  EXPECT_NEAR(list.Environment().lightDirection.y, -1, 1e-6f);
  // Changing a field shows on the next frame.
  second->fogEnabled = false;
  list.Build(world, 1);
  EXPECT_FALSE(list.Environment().fogEnabled);
  second->SetEnabled(false);
  list.Build(world, 1);
  EXPECT_EQ(list.Environment().fogStart, 5);  // the other one, found in the scene
  first->SetEnabled(false);
  list.Build(world, 1);
  // Compares with a freshly made environment instead of a literal, so the test holds if the
  // default is changed.
  EXPECT_EQ(list.Environment().fogStart, mb::RenderEnvironment{}.fogStart);
}

// Layers 0 (Default) and 5; the preview camera sees only layer 5, from the same place as the main one.
class CameraLayers : public DrawLists {
 protected:
  static constexpr int kPreview = 5;
  void SetUp() override {
    DrawLists::SetUp();
    mb::GameObject* g = world.CreateGameObject("Preview");
    g->GetTransform().SetLocalPosition({0, 0, -10});
    preview = g->AddComponent<mb::Camera>();
    // A higher depth runs later, so in these tests the preview is pass 1 after the main camera's
    // pass 0, unless a test changes its depth.
    preview->depth = 1;
    preview->cullingMask = 1u << kPreview;
    preview->clearFlags = mb::CameraClearFlags::DepthOnly;
  }
  // Takes any component and moves its whole object to the preview layer, so a mesh and the face or
  // shadow beside it change layer together. Returns the object so that calls can be chained.
  mb::GameObject* OnPreview(mb::Component* c) {
    c->GetGameObject().SetLayer(kPreview);
    return &c->GetGameObject();
  }
  mb::Camera* preview = nullptr;
};

TEST_F(CameraLayers, EachCameraGathersOnlyTheLayersOfItsMask) {
  // Without this the main camera would gather the preview layer as well, and the counts per pass
  // would overlap.
  cam->cullingMask = mb::Camera::kEverything & ~(1u << kPreview);
  AddMesh("World", MeshKind::Box, {-2, 0, 0});
  OnPreview(AddMesh("Model", MeshKind::Blob, {2, 0, 0}));
  OnPreview(AddMesh("Model2", MeshKind::Blob, {2, 1, 0}));
  OnPreview(AddMesh("Model", MeshKind::Blob, {2, 0, 0})->GetGameObject().AddComponent<mb::FaceSprite>());
  // Four objects on the preview layer carry a blob mesh: two plain ones, one with a face and this
  // one with a shadow. That is the 4 expected for the preview pass.
  OnPreview(AddMesh("Model", MeshKind::Blob, {2, 0, 0})->GetGameObject().AddComponent<mb::BlobShadow>());
  AddMesh("WorldBlob", MeshKind::Blob, {-1, 0, 0})->GetGameObject().AddComponent<mb::BlobShadow>();
  list.Build(world, 1);

  const auto& passes = list.Passes();
  ASSERT_EQ(passes.size(), 2u);
  // These references point into the list's own storage, so they must not be used after another
  // Build.
  const mb::CameraPass& main = passes[0];
  const mb::CameraPass& pre = passes[1];
  EXPECT_EQ(main.camera, cam);
  EXPECT_EQ(list.MainPass(), &main);
  EXPECT_EQ(pre.camera, preview);
  EXPECT_EQ(pre.clearFlags, mb::CameraClearFlags::DepthOnly);

  // The passes share one batch array, each owning the run of batchCount entries from firstBatch.
  // Summing the counts over that run gives the instances of a single camera.
  auto instancesOf = [&](const mb::CameraPass& p) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < p.batchCount; ++i) n += list.MeshBatches()[p.firstBatch + i].count;
    return n;
  };
  EXPECT_EQ(instancesOf(main), 2u);  // the box and the world blob
  EXPECT_EQ(instancesOf(pre), 4u);   // every model
  EXPECT_EQ(main.faceCount, 0u);
  EXPECT_EQ(pre.faceCount, 1u);
  EXPECT_EQ(main.shadowCount, 1u);
  EXPECT_EQ(pre.shadowCount, 1u);
  EXPECT_EQ(list.DrawCallCount(), main.DrawCallCount() + pre.DrawCallCount());
  // Batches of a pass never reach into another pass's instances.
  EXPECT_EQ(list.MeshBatches()[pre.firstBatch].first, 2u);
}

TEST_F(CameraLayers, PassesRunByDepthWithTiesInSceneOrder) {
  // Below the main camera's depth, so the preview now comes first although it was created after
  // it.
  preview->depth = -1;
  mb::GameObject* late = world.CreateGameObject("Late");
  auto* lateCam = late->AddComponent<mb::Camera>();
  lateCam->depth = 0;  // ties with the main camera, which comes first in the scene
  list.Build(world, 1);
  ASSERT_EQ(list.Passes().size(), 3u);
  EXPECT_EQ(list.Passes()[0].camera, preview);
  EXPECT_EQ(list.Passes()[1].camera, cam);
  EXPECT_EQ(list.Passes()[2].camera, lateCam);
  // A camera on an inactive object gets no pass at all, not an empty one.
  late->SetActive(false);
  list.Build(world, 1);
  EXPECT_EQ(list.Passes().size(), 2u);
}

TEST_F(CameraLayers, ACameraLightsWithTheLightItSeesAndCanLeaveTheFogOut) {
  auto* light = world.CreateGameObject("Key")->AddComponent<mb::Light>();
  // A light shines along its forward axis; turning z by 90 degrees about x points it to (0, -1,
  // 0), the direction checked at the end.
  OnPreview(light)->GetTransform().SetLocalEulerAngles({90, 0, 0});  // shining straight down
  light->color = {1, 0, 0, 1};
  light->ambientColor = {0, 0, 1, 1};
  preview->fog = false;
  list.Build(world, 1);
  EXPECT_EQ(list.Passes()[0].environment.lightColor, (mb::Color{1, 0, 0, 1}));  // the main camera sees it too...
  // Mask 1 is bit 0, the Default layer alone. The light sits on layer 5, so the main camera
  // returns to the default light colour while the preview keeps the red one.
  cam->cullingMask = 1;  // ...until its mask leaves the light's layer out
  list.Build(world, 1);
  EXPECT_EQ(list.Passes()[0].environment.lightColor, mb::RenderEnvironment{}.lightColor);
  EXPECT_TRUE(list.Passes()[0].environment.fogEnabled);
  // Fetched after the second Build, because the passes are made anew each time. Fog is off here
  // and still on in the main pass, so the switch belongs to the camera and not to the scene.
  const mb::RenderEnvironment& previewLook = list.Passes()[1].environment;
  EXPECT_EQ(previewLook.lightColor, (mb::Color{1, 0, 0, 1}));
  EXPECT_EQ(previewLook.ambientColor, (mb::Color{0, 0, 1, 1}));
  EXPECT_NEAR(previewLook.lightDirection.y, -1, 1e-5f);
  EXPECT_FALSE(previewLook.fogEnabled);
}

TEST(CameraSceneFields, CullingMaskIsALayerListOrBitsAndUnknownLayersAreReported) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(MB_BUILD_DIR) / "camera-field-assets";
  fs::create_directories(dir / "settings");
  fs::create_directories(dir / "prefabs");
  // The order fixes the bits: Default is bit 0, UI bit 1 and Preview bit 2. Both files are closed
  // at the end of their statements, before the world reads them.
  std::ofstream(dir / "settings" / "layers.json") << R"({"layers": ["Default", "UI", "Preview"]})";
  std::ofstream(dir / "prefabs" / "Cameras.prefab.json") << R"({"name": "Cameras", "children": [
    {"name": "ByName", "components": [{"type": "Camera", "cullingMask": ["UI", "Preview"], "clearFlags": "DepthOnly"}]},
    {"name": "ByBits", "components": [{"type": "Camera", "cullingMask": 5, "fog": false}]},
    {"name": "All", "components": [{"type": "Camera", "cullingMask": -1}]},
    {"name": "Typo", "components": [{"type": "Camera", "cullingMask": ["Preview", "Previwe"]}]}]})";
  mb::MemorySink log;
  // Installed before the world exists, so messages from loading and instantiating the prefab are
  // captured.
  mb::ScopedLogSink scope{log};
  mb::World world(dir.string());
  world.CreateScene("Fields");
  mb::Prefab prefab = world.LoadPrefab("Cameras");
  ASSERT_TRUE(prefab);
  mb::GameObject* root = world.Instantiate(prefab);
  ASSERT_NE(root, nullptr);
  auto camOf = [&](const char* path) { return root->Find(path)->GetComponent<mb::Camera>(); };
  // UI and Preview set bits 1 and 2. A plain number is taken as the bits themselves, so 5 below
  // means Default and Preview, and -1 has every bit set.
  EXPECT_EQ(camOf("ByName")->cullingMask, 0b110u);
  EXPECT_EQ(camOf("ByName")->clearFlags, mb::CameraClearFlags::DepthOnly);
  EXPECT_EQ(camOf("ByBits")->cullingMask, 5u);
  EXPECT_FALSE(camOf("ByBits")->fog);
  EXPECT_EQ(camOf("All")->cullingMask, mb::Camera::kEverything);
  // The misspelt name is dropped and reported, while the valid one beside it still counts, leaving
  // bit 2 alone.
  EXPECT_EQ(camOf("Typo")->cullingMask, 0b100u);
  EXPECT_EQ(log.CountContaining("unknown layer \"Previwe\""), 1u);
}

}  // namespace
