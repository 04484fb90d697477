// PNG reading and writing through stb (static copies, private to this file), and the built-in
// textures.
#include "engine/render/PixelImage.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mb {

bool ImageCodec::LoadFile(const std::string& path, PixelImage& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* reason = stbi_failure_reason();
    error = reason ? reason : "unreadable";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return true;
}

bool ImageCodec::Builtin(const std::string& name, PixelImage& out) {
  constexpr int kSize = 128;
  enum { Checker, Stripes, Dots } kind;
  if (name == "Checker") kind = Checker;
  else if (name == "Stripes") kind = Stripes;
  else if (name == "Dots") kind = Dots;
  else return false;
  out.width = out.height = kSize;
  out.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Coordinates in tiles (0..1) sampled at pixel centres; edges are smoothed over about a pixel.
      float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
      float t = 0;  // 0 light, 1 dark
      const float px = 1.0f / kSize;
      auto soft = [px](float d) { return std::fmin(std::fmax(0.5f - d / px, 0.0f), 1.0f); };
      if (kind == Checker) {
        // Two cells per tile along each axis; cell edges fall on pixel edges, so no smoothing is needed.
        t = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2 == 1 ? 1.0f : 0.0f;
      } else if (kind == Stripes) {
        float s = std::fmod(u + v, 0.5f) / 0.5f;  // two diagonal stripes per tile, seamless
        t = soft(std::fabs(s - 0.5f) - 0.25f);
      } else {
        float du = std::fmod(u * 2, 1.0f) - 0.5f, dv = std::fmod(v * 2, 1.0f) - 0.5f;
        t = soft((std::sqrt(du * du + dv * dv) - 0.2f) / 2);
      }
      auto value = static_cast<uint8_t>(std::lround(255 * (1 - 0.1f * t)));
      uint8_t* p = &out.rgba[static_cast<size_t>((y * kSize + x) * 4)];
      p[0] = p[1] = p[2] = value;
    }
  return true;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("[Render] Cannot write " + path + ": the picture is " + std::to_string(width) + " x " +
               std::to_string(height) + " with " + std::to_string(rgba.size()) + " bytes");
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("[Render] Cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace mb
