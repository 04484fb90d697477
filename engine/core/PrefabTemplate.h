// A prefab compiled once into a template: the file's objects, their names, tags, layers and
// placements already decoded, component types and fields already looked up, nested prefabs and their
// overrides already resolved to the objects they change, so that an instantiation replays a list of
// steps instead of walking the JSON document (no key lookups, no JSON paths built, no layer names
// compared).
//
// A template creates exactly what the JSON loader creates from the same file, in the same order
// (objects, components, field reads, references). Field values are still read by the component
// registry's readers, from the document's value nodes the template keeps. A file the loader would
// refuse compiles to nothing, and an instantiation that meets a refused value or reference discards
// what it made: the caller then goes through the JSON loader, whose error names file and path.
//
// Main thread only, like instantiation itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Math.h"

namespace mb {

class World;
class Transform;
class GameObject;
class PrefabAsset;
struct TypeInfo;

class PrefabTemplate {
 public:
  // Null when the file (or a prefab nested in it) has anything the JSON loader would report.
  static std::unique_ptr<PrefabTemplate> Compile(World& world, const PrefabAsset& prefab);
  // Compiles `prefab` into prefab.compiled unless that was tried already. Loaders call it for every
  // prefab a file names (instances and prefab fields), so that a spawn during play finds it compiled.
  static void CompileOnce(World& world, const PrefabAsset& prefab);
  ~PrefabTemplate();

  // Creates the objects under `parent` (or as a root of the active scene), references resolved;
  // wakes nothing. Null (nothing left behind, nothing logged) when a value or a reference is refused.
  GameObject* Build(World& world, Transform* parent) const;

  size_t ObjectCount() const { return static_cast<size_t>(_objects); }

 private:
  PrefabTemplate() = default;
  friend class TemplateCompiler;

  enum class OpKind { Create, Name, Tag, Layer, Active, Position, Rotation, Scale, AddComponent, Field, Enabled };
  struct Op {
    OpKind kind;
    int object = -1;     // the object the step applies to (an index into the instance's objects)
    int parent = -1;     // Create: the parent object, -1 for the template's root
    int component = -1;  // AddComponent, Field, Enabled: an index into the instance's components
    int scopeRoot = -1;  // Field: the object paths in references start from
    int integer = 0;     // Layer: the index; Active, Enabled: 0 or 1; Field: the field's index in its type
    const TypeInfo* type = nullptr;  // AddComponent, Field
    Vec3 vec;
    Quat quat;
    std::string text;  // Create, Name, Tag
    JsonView value;    // Field: the value node in the document
  };

  std::vector<Op> _ops;
  int _objects = 0;
  int _components = 0;
  // The documents the value nodes point into: the prefab and every prefab nested in it.
  std::vector<std::shared_ptr<const PrefabAsset>> _keepAlive;
  const PrefabAsset* _self = nullptr;
};

}  // namespace mb
