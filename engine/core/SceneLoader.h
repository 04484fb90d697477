// Creating objects from parsed scene and prefab files (see Serialization.h for the field formats).
//
// Object entries:
//   {"name": "Coin", "tag": "Coin", "layer": "Default", "active": true,
//    "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": 1.5 | [1, 2, 1]},
//    "components": [{"type": "Spinner", "enabled": true, "speed": 90}],
//    "children": [ ...object or prefab instance entries... ]}
// Prefab instances (the prefab's root, with its own entries overridden):
//   {"prefab": "Coin", "name": "Coin (2)", "transform": {...}, "active": false,
//    "overrides": [{"path": "Model", "active": false, "transform": {...},
//                   "components": [{"type": "Spinner", "speed": 10}]}],
//    "components": [...added to the root...], "children": [...added to the root...]}
// Scene files: {"name": "Demo", "objects": [ ...entries... ]}. Prefab files are one object entry.
//
// A file with an unknown type, field, layer, prefab or reference, or a number that is not finite or
// does not fit its field, creates nothing: one error line names the file and the JSON path. For a
// problem inside a prefab the file is the prefab's, followed by where it is instantiated:
//   [Assets] prefabs/Lamp.prefab.json /children/0/components/0/target: no object at "Wire"
//       (instance at scenes/Street.scene.json /objects/1)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"

namespace mb {

class World;
class Scene;
class Transform;
class GameObject;
class PrefabAsset;
class SceneAsset;
class ParsedAsset;

struct PlacementOverride {
  Vec3 position;
  Quat rotation;
};

// Parses JSON text; null and `error` set when it is not valid JSON or not an object.
std::shared_ptr<const ParsedAsset> ParseAsset(const std::string& file, const std::string& text, std::string& error);
// The whole parsed document, as a view with the empty JSON path.
JsonView DocumentOf(const ParsedAsset& parsed);
// Names of every prefab the file instantiates or references by a "prefab" entry.
const std::vector<std::string>& PrefabNamesOf(const ParsedAsset& parsed);

// Null (and one error line) on failure. Awake/OnEnable of the new objects run before returning.
// Instantiates from the prefab's compiled template (PrefabTemplate.h), compiled at the first call;
// a prefab that does not compile, or an instantiation the template refuses, goes through the JSON
// document, which names the problem.
GameObject* InstantiatePrefab(World& world, const PrefabAsset& prefab, Transform* parent,
                              const PlacementOverride* placement);
// Creates the scene's objects in `scene`; false (nothing created, error set) on failure.
// Wakes nothing: the caller wakes the scene once it is registered.
// The same through the JSON document only (what the template is checked against).
GameObject* InstantiatePrefabFromJson(World& world, const PrefabAsset& prefab, Transform* parent,
                                      const PlacementOverride* placement);
bool InstantiateScene(World& world, const SceneAsset& asset, Scene& scene, std::string& error);
// Reads <assets>/settings/layers.json ({"layers": ["Default", "Player", ...]}) into the layer table.
void LoadLayerSettings(World& world);

}  // namespace mb
