// Base of the components the renderer collects while it walks the scene, so that one type test per
// component tells drawables from everything else.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace mb {

enum class RenderComponentKind : uint8_t { Mesh, Face, Shadow, Settings, Light };

class RenderComponent : public Component {
 public:
  explicit RenderComponent(RenderComponentKind kind) : _kind(kind) {}
  RenderComponentKind Kind() const { return _kind; }

 private:
  RenderComponentKind _kind;
};

}  // namespace mb
