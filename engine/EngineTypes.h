// The engine's component types, by the names scene and prefab files give them.
#pragma once

namespace mb {

// Adds every engine component type to the component registry (the list is in EngineTypes.cpp).
// Every World calls it when it is created; later calls do nothing.
void RegisterEngineTypes();

}  // namespace mb
