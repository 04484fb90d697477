// The browser build's stand-in for the offscreen screenshot of engine/render/OffscreenContext.cpp,
// which needs a native EGL: headless runs in the browser build (under node) take no screenshots.
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace mb {

bool RenderOffscreenPng(World& /*world*/, int width, int height, const std::string& path) {
  Log::Error("[Web] No offscreen rendering in the browser build: " + path + " (" + std::to_string(width) + "x" +
             std::to_string(height) + ") is not written");
  return false;
}

}  // namespace mb
