// The SDL backend's undrawn frames (a boot that has nothing settled to show) and the frame facts the
// start-up measurement reads: the share of lit pixels and the moment of the last present.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"

namespace {

TEST(SdlPresenting, AnUndrawnFrameLeavesTheBackBufferAloneAndPresentsNothingUntilDrawingResumes) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  mb::World world;
  world.CreateScene("Test");
  mb::GameObject* cameraObject = world.CreateGameObject("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<mb::Camera>()->backgroundColor = {1, 0.5f, 0, 1};
  mb::SdlBackend backend;
  mb::SdlBackendOptions options;
  options.window.width = 90;
  options.window.height = 160;
  std::string error;
  if (!backend.Open(world, options, error)) GTEST_SKIP() << "offscreen video driver unavailable: " << error;
  using ClearColorFn = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  ASSERT_TRUE(clearColor && clear);
  auto blacken = [&] {
    clearColor(0, 0, 0, 1);
    clear(0x4000 /* GL_COLOR_BUFFER_BIT */);
  };

  // Drawn: the sky fills the game viewport.
  ASSERT_TRUE(backend.BeginFrame(world));
  world.Step(backend.FrameDelta());
  EXPECT_FLOAT_EQ(backend.LitShare(3, 4), 1.0f);
  backend.EndFrame(world);
  const auto firstPresent = backend.LastPresent();

  backend.SetPresenting(false);
  ASSERT_TRUE(backend.BeginFrame(world));
  blacken();
  world.Step(backend.FrameDelta());
  EXPECT_FLOAT_EQ(backend.LitShare(3, 4), 0.0f) << "an undrawn frame drew";
  backend.EndFrame(world);
  EXPECT_EQ(backend.LastPresent(), firstPresent) << "an undrawn frame was presented";

  backend.SetPresenting(true);
  ASSERT_TRUE(backend.BeginFrame(world));
  blacken();
  world.Step(backend.FrameDelta());
  EXPECT_FLOAT_EQ(backend.LitShare(3, 4), 1.0f);
  backend.EndFrame(world);
  EXPECT_GT(backend.LastPresent(), firstPresent);
}

}  // namespace
