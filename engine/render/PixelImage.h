// RGBA8 images on the CPU: PNG files in and out, and the built-in tileable textures. Rows run top to
// bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mb {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

class ImageCodec {
 public:
  // False with `error` set when the file is missing or not an image.
  static bool LoadFile(const std::string& path, PixelImage& out, std::string& error);
  // "Checker", "Stripes" or "Dots": light greys that tint the mesh colour; false for other names.
  static bool Builtin(const std::string& name, PixelImage& out);
};

}  // namespace mb
