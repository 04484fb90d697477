/*
 * Turns parsed scene and prefab JSON into objects of a world, completely or not at all. A load
 * walks the document top down, creating objects and filling component fields, and puts each
 * reference to another object aside. Once the whole tree stands, the references are resolved, so a
 * field can point at an object that comes later in the file. The first error is kept and stops the
 * walk, and everything created up to then is destroyed. Prefabs are built from their compiled
 * template first and come through the JSON walk only when that yields nothing. Their waking comes
 * last, after references and placement are set.
 */
#include "engine/core/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabTemplate.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternals.h"

namespace mb {

// A parsed file, handed out as a shared pointer to const once ParseAsset has filled it.
// Instantiations read `doc` in place, so one parsed file serves many of them.
class ParsedAsset {
 public:
  std::string file;
  nlohmann::json doc;
  // Sorted and without duplicates, because it is copied out of a std::set.
  std::vector<std::string> prefabs;
};

namespace {

constexpr int kMaxNesting = 64;  // of children and prefab instances

// Looks at every object in the document, not just at object entries, so a "prefab" string inside a
// component's field is collected as well as one that marks an instance.
void CollectPrefabNames(const nlohmann::json& j, std::set<std::string>& out, int depth) {
  if (depth > kMaxNesting) return;
  if (j.is_object()) {
    auto it = j.find("prefab");
    if (it != j.end() && it->is_string()) out.insert(it->get<std::string>());
    for (const auto& [k, v] : j.items()) CollectPrefabNames(v, out, depth + 1);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectPrefabNames(v, out, depth + 1);
  }
}

// Returns the deepest level below `j`, counting scalars as a level: {"a": [1]} gives 2. It stops
// descending just past the limit of 256, so a hostile depth cannot run the recursion on, and the
// caller sees a result above the limit. A child object costs two JSON levels, the "children" array
// and the entry in it, so 64 nested children need about 128.
int Depth(const nlohmann::json& j, int depth) {
  if (depth > kMaxNesting * 4) return depth;
  int d = depth;
  if (j.is_structured())
    for (const auto& v : j) d = std::max(d, Depth(v, depth + 1));
  return d;
}

// One instantiation of a file: its objects, the references waiting for them, the first error.
class Instantiation final : public FieldContext {
 public:
  // Members are initialised in declaration order: _rootFile copies `file` before _file moves from
  // it. Declaring _file first would leave _rootFile with a moved-from string.
  Instantiation(World& world, std::string file) : _world(world), _rootFile(file), _file(std::move(file)) {}

  // Reports against the file and prefab instance being read at this moment, so it has to be called
  // while _file and _site still describe the faulty entry. It returns false so that readers can
  // write `return Fail(...)`.
  bool Fail(const std::string& path, const std::string& message) override {
    return FailIn(_file, _site, path, message);
  }
  // Called from inside a field's read. The scope, object, field and site are taken from the
  // current state here because all of them will have changed by the time ResolveReferences runs.
  void DeferReference(std::string refPath, std::string jsonPath, std::function<bool(GameObject*)> assign) override {
    _refs.push_back({std::move(refPath), std::move(jsonPath), std::move(assign), _scopeStack.back(), _self, _fieldOwner,
                     _field, _site});
  }
  Prefab LoadPrefab(const std::string& name) override {
    std::string error;
    auto asset = _world.Assets().LoadPrefab(name, error);
    if (!asset) return {};
    // A prefab a component keeps is one it spawns: compiled now, while the file loads, not in play.
    PrefabTemplate::CompileOnce(_world, *asset);
    return Prefab(asset);
  }

  // The error text doubles as the failure flag, so a failure has to leave a message behind.
  bool Failed() const { return !_error.empty(); }
  const std::string& Error() const { return _error; }

  // The root objects of a scene scope, or the root object of a prefab scope.
  struct Scope {
    // What reference paths are looked up in. A scene scope holds all roots of the scene; a prefab
    // scope holds one object at most.
    std::vector<GameObject*> roots;
    bool isScene = false;
  };

  // Builds one entry and everything below it. Null means that it failed before an object was
  // created; a non-null result can still be a half-built object, so callers have to check Failed()
  // as well.
  GameObject* BuildEntry(const JsonView& entry, Transform* parent, Scene* scene, Scope* scope, int depth) {
    // This also ends a prefab that contains itself. Each round adds two levels, one for the child
    // entry and one for the prefab's root, until depth 65 fails.
    if (depth > kMaxNesting) {
      Fail(entry.Path(), "objects nested too deep");
      return nullptr;
    }
    if (!entry.IsObject()) {
      Fail(entry.Path(), "expected an object entry");
      return nullptr;
    }
    // Decided before the key check below, since an instance entry allows other keys, such as
    // "overrides".
    if (JsonView prefab = entry.Get("prefab"); prefab.Exists()) return BuildPrefabInstance(entry, prefab, parent, scene, scope, depth);
    bool ok = true;
    entry.ForEachMember([&](const std::string& key, const JsonView&) {
      static const std::set<std::string> known = {"name", "tag", "layer", "active", "transform", "components", "children"};
      // ForEachMember has no early exit here, so `ok` makes the remaining keys pass without being
      // checked after the first unknown one.
      if (ok && !known.count(key)) ok = Fail(entry.Path() + "/" + key, "unknown entry \"" + key + "\"");
    });
    if (!ok) return nullptr;
    JsonView name = entry.Get("name");
    if (name.Exists() && !name.IsString()) {
      Fail(name.Path(), "expected a string");
      return nullptr;
    }
    GameObject* g = Create(name.Exists() ? name.AsString() : "GameObject", parent, scene);
    // Children are built with the same scope, so the root has to be entered before them; the
    // emptiness check then keeps them out.
    if (scope && scope->roots.empty()) scope->roots.push_back(g);
    if (!ApplyObjectFields(entry, *g)) return g;
    if (!ApplyComponents(entry.Get("components"), *g, false)) return g;
    BuildChildren(entry.Get("children"), *g, scope, depth);
    return g;
  }

  // Scene roots are created one by one into the scene scope.
  void BuildSceneRoots(const JsonView& objects, Scene& scene) {
    // The scene scope stays on the stack for the whole loop, so references written directly in the
    // scene file look among the scene's roots. Prefab instances push their own scope on top of it.
    _scopeStack.push_back(&_sceneScope);
    _sceneScope.isScene = true;
    if (!objects.IsArray()) {
      Fail(objects.Path(), "expected an array of objects");
    } else {
      for (size_t i = 0; i < objects.Size() && !Failed(); ++i) {
        // BuildEntry records an object only in an empty scope, which would admit just the first
        // scene root. Each root therefore gets a throwaway scope and is added to the real one
        // below.
        Scope dummy;
        GameObject* g = BuildEntry(objects.At(i), nullptr, &scene, &dummy, 0);
        if (g) _sceneScope.roots.push_back(g);
      }
    }
    _scopeStack.pop_back();
  }

  // Builds a prefab's document in a scope of its own, so paths written in the prefab are looked up
  // inside that instance and two instances of one prefab do not mix. _file is switched for the
  // duration so that errors name the prefab's file, and is put back before the instance's own
  // entries are read.
  GameObject* BuildPrefabRoot(const PrefabAsset& prefab, Transform* parent, Scene* scene, int depth) {
    // Held by unique_ptr because pending references keep the raw Scope pointer until the end of
    // the load, while this vector grows.
    _scopes.push_back(std::make_unique<Scope>());
    Scope* s = _scopes.back().get();
    _scopeStack.push_back(s);
    std::string outerFile = _file;
    _file = prefab.file;
    GameObject* g = BuildEntry(JsonView(&prefab.parsed->doc, ""), parent, scene, s, depth + 1);
    _file = outerFile;
    _scopeStack.pop_back();
    if (g && !g->GetTransform().Parent() && parent) g->GetTransform().SetParent(parent, false);
    return g;
  }

  // Resolves every deferred reference; false on the first that fails, named in the file it was written in.
  bool ResolveReferences() {
    for (auto& r : _refs) {
      GameObject* target = Resolve(r);
      const std::string& file = r.site < 0 ? _rootFile : _sites[static_cast<size_t>(r.site)].file;
      if (!target) return FailIn(file, r.site, r.jsonPath, "no object at \"" + r.path + "\"");
      if (!r.assign(target))
        return FailIn(file, r.site, r.jsonPath, "the object at \"" + r.path + "\" lacks the referenced component");
    }
    return true;
  }

  const std::vector<GameObject*>& Created() const { return _created; }

 private:
  struct PendingRef {
    std::string path;
    std::string jsonPath;
    std::function<bool(GameObject*)> assign;
    // The scope of the file the reference was written in. A reference in an instance's "overrides"
    // therefore searches the outer file, not the prefab.
    Scope* scope;
    GameObject* self;
    // The field the reference is written into: reading the field again (a prefab override)
    // replaces the earlier references, whose slots may no longer exist.
    const Component* fieldOwner;
    const FieldInfo* field;
    int site;  // the prefab instance it is written in (an index into _sites), -1: the loaded file
  };

  // A prefab instance entry: the prefab's file, where the entry is ("<file> <json path>"), and the
  // instance that file is itself inside (-1: none).
  struct Site {
    std::string file;
    std::string where;
    int outer;
  };

  // The first error of the load, as "[Assets] <file> <json path>: <message>", followed, for a prefab
  // instantiated by another file, by where: " (instance at <file> <json path>, ...)", innermost first.
  bool FailIn(const std::string& file, int site, const std::string& path, const std::string& message) {
    // Later errors are dropped, since they are often consequences of the first. The result is
    // false either way.
    if (!_error.empty()) return false;
    _error = "[Assets] " + file + " " + (path.empty() ? "/" : path) + ": " + message;
    std::vector<const Site*> chain;
    for (int s = site; s >= 0; s = chain.back()->outer) chain.push_back(&_sites[static_cast<size_t>(s)]);
    // A prefab nested in itself down to the depth limit would give dozens: the two innermost and the
    // outermost say enough.
    const size_t n = chain.size();
    // With six nested instances this prints the first two, then "... 3 more", then the outermost.
    // Up to four are printed in full.
    for (size_t i = 0; i < n; ++i) {
      if (n > 4 && i >= 2 && i + 1 < n) {
        if (i == 2) _error += ", ... " + std::to_string(n - 3) + " more";
        continue;
      }
      _error += (i == 0 ? " (instance at " : ", ") + chain[i]->where;
    }
    if (n > 0) _error += ")";
    return false;
  }

  // A parentless object is created in the active scene, so the target scene is made active around
  // the call and the earlier one put back. If none was active before, the target stays active.
  GameObject* Create(std::string name, Transform* parent, Scene* scene) {
    GameObject* g;
    if (parent) {
      g = _world.CreateGameObject(std::move(name), parent);
    } else {
      Scene* prev = _world.ActiveScene();
      if (scene) _world.SetActiveScene(scene);
      g = _world.CreateGameObject(std::move(name));
      if (scene) _world.SetActiveScene(prev ? prev : scene);
    }
    // Parents are entered before their children. Every object has to be entered here, because
    // Discard removes only what this list leads to.
    _created.push_back(g);
    return g;
  }

  // "." is the object that holds the component and "./X" is searched below it. Other paths start
  // at the scope. In a scene, "Player/Wrapper/Model" finds a root called "Player" and searches
  // "Wrapper/Model" under it. In a prefab the path starts below the root, whose own name is left
  // out, and an empty path is the root itself.
  GameObject* Resolve(const PendingRef& r) {
    std::string_view p = r.path;
    if (p == "." ) return r.self;
    if (p.rfind("./", 0) == 0) return r.self ? r.self->Find(p.substr(2)) : nullptr;
    if (!r.scope) return nullptr;
    if (r.scope->isScene) {
      size_t slash = p.find('/');
      std::string_view rootName = p.substr(0, slash);
      for (GameObject* root : r.scope->roots)
        if (root->Name() == rootName) {
          if (slash == std::string_view::npos) return root;
          // Roots may share a name. If the rest of the path is not under this one, the search goes
          // on to the next; a bare root name takes the first match.
          if (GameObject* g = root->Find(p.substr(slash + 1))) return g;
        }
      return nullptr;
    }
    if (r.scope->roots.empty()) return nullptr;
    GameObject* root = r.scope->roots.front();
    return p.empty() ? root : root->Find(p);
  }

  // Sets only the entries that are present. An instance or override that gives just a position
  // keeps the prefab's rotation and scale.
  bool ReadTransform(const JsonView& t, GameObject& g) {
    if (!t.Exists()) return true;
    if (!t.IsObject()) return Fail(t.Path(), "expected a transform object");
    Transform& tr = g.GetTransform();
    bool ok = true;
    t.ForEachMember([&](const std::string& key, const JsonView& v) {
      if (!ok) return;
      if (key == "position") {
        Vec3 p;
        ok = FieldTraits<Vec3>::Read(v, p, *this);
        if (ok) tr.SetLocalPosition(p);
      } else if (key == "rotation") {
        Quat q;
        ok = FieldTraits<Quat>::Read(v, q, *this);
        if (ok) tr.SetLocalRotation(q);
      } else if (key == "scale") {
        if (v.IsNumber()) {
          float s = 1;
          ok = FieldTraits<float>::Read(v, s, *this);
          if (ok) tr.SetLocalScale({s, s, s});
        } else {
          Vec3 s;
          ok = FieldTraits<Vec3>::Read(v, s, *this);
          if (ok) tr.SetLocalScale(s);
        }
      } else {
        ok = Fail(v.Path(), "unknown transform entry \"" + key + "\"");
      }
    });
    return ok;
  }

  // Used for new objects, instances and overrides alike, so an absent entry leaves the object as
  // it is. "name" is handled by the callers.
  bool ApplyObjectFields(const JsonView& e, GameObject& g) {
    if (JsonView tag = e.Get("tag"); tag.Exists()) {
      if (!tag.IsString()) return Fail(tag.Path(), "expected a string");
      g.SetTag(tag.AsString());
    }
    if (JsonView layer = e.Get("layer"); layer.Exists()) {
      if (layer.IsString()) {
        int i = _world.Layers().IndexOf(layer.AsString());
        if (i < 0) return Fail(layer.Path(), "unknown layer \"" + layer.AsString() + "\"");
        g.SetLayer(i);
      } else if (layer.IsInteger() && layer.AsInteger() >= 0 && layer.AsInteger() < 32) {
        g.SetLayer(static_cast<int>(layer.AsInteger()));
      } else {
        return Fail(layer.Path(), "expected a layer name");
      }
    }
    if (JsonView active = e.Get("active"); active.Exists()) {
      if (!active.IsBool()) return Fail(active.Path(), "expected true or false");
      g.SetActiveSilently(active.AsBool());
    }
    return ReadTransform(e.Get("transform"), g);
  }

  // Reads a component's entries in file order. "type" has been used by the caller and "enabled" is
  // applied after all fields, wherever it stands in the entry.
  bool ApplyFields(const JsonView& c, Component& comp, const TypeInfo& type) {
    bool ok = true;
    GameObject* prevSelf = _self;
    // This becomes the "." of references read below. For an override it is the overridden object,
    // not the instance's root.
    _self = &comp.GetGameObject();
    c.ForEachMember([&](const std::string& key, const JsonView& v) {
      if (!ok || key == "type" || key == "enabled") return;
      const FieldInfo* f = type.FindField(key);
      if (!f) {
        ok = Fail(v.Path(), "unknown field \"" + key + "\" on " + type.name);
        return;
      }
      // Runs before the read, which may queue new references for the same field. If the prefab
      // queued three for it and the override queues one, only that one is left to resolve. Fields
      // are matched by address, so FindField has to return the same FieldInfo each time.
      std::erase_if(_refs, [&](const PendingRef& r) { return r.fieldOwner == &comp && r.field == f; });
      _fieldOwner = &comp;
      _field = f;
      ok = f->read(comp, v, *this);
      _fieldOwner = nullptr;
      _field = nullptr;
    });
    _self = prevSelf;
    if (!ok) return false;
    if (JsonView en = c.Get("enabled"); en.Exists()) {
      if (!en.IsBool()) return Fail(en.Path(), "expected true or false");
      comp.SetEnabledSilently(en.AsBool());
    }
    return true;
  }

  // With `modify`, each entry changes the first component of its type instead of adding one.
  bool ApplyComponents(const JsonView& list, GameObject& g, bool modify) {
    if (!list.Exists()) return true;
    if (!list.IsArray()) return Fail(list.Path(), "expected an array of components");
    for (size_t i = 0; i < list.Size(); ++i) {
      JsonView c = list.At(i);
      if (!c.IsObject()) return Fail(c.Path(), "expected a component object");
      JsonView type = c.Get("type");
      if (!type.IsString()) return Fail(type.Path(), "expected the component's type name");
      const TypeInfo* info = ComponentRegistry::Instance().Find(type.AsString());
      if (!info) return Fail(type.Path(), "unknown component type \"" + type.AsString() + "\"");
      Component* comp = nullptr;
      if (modify) {
        // Only the first component of a type can be reached. Two entries of the same type in one
        // override both change that one, the later entry winning.
        for (const auto& existing : g.Components())
          if (existing->TypeName() == info->name) {
            comp = existing.get();
            break;
          }
        if (!comp) return Fail(type.Path(), "no " + info->name + " to override on \"" + g.Name() + "\"");
      } else {
        auto created = info->create();
        comp = created.get();
        // Attached before its fields are read, because ApplyFields asks the component for its game
        // object. `comp` is taken beforehand, as the move empties `created`.
        g.AttachComponent(std::move(created), false);
      }
      if (!ApplyFields(c, *comp, *info)) return false;
    }
    return true;
  }

  void BuildChildren(const JsonView& children, GameObject& g, Scope* scope, int depth) {
    if (!children.Exists()) return;
    if (!children.IsArray()) {
      Fail(children.Path(), "expected an array of children");
      return;
    }
    for (size_t i = 0; i < children.Size() && !Failed(); ++i)
      BuildEntry(children.At(i), &g.GetTransform(), nullptr, scope, depth + 1);
  }

  // Builds the prefab as its file says, then lays the instance's entries over it: name and object
  // fields, overrides, added components, added children. Later steps win. Overrides run before the
  // additions, so they reach only what the prefab itself contains.
  GameObject* BuildPrefabInstance(const JsonView& entry, const JsonView& prefabName, Transform* parent, Scene* scene,
                                  Scope* scope, int depth) {
    if (!prefabName.IsString()) {
      Fail(prefabName.Path(), "expected a prefab name");
      return nullptr;
    }
    bool ok = true;
    entry.ForEachMember([&](const std::string& key, const JsonView&) {
      static const std::set<std::string> known = {"prefab", "name", "tag", "layer", "active", "transform",
                                                  "overrides", "components", "children"};
      if (ok && !known.count(key)) ok = Fail(entry.Path() + "/" + key, "unknown entry \"" + key + "\"");
    });
    if (!ok) return nullptr;
    std::string error;
    auto asset = _world.Assets().LoadPrefab(prefabName.AsString(), error);
    if (!asset) {
      Fail(prefabName.Path(), "unknown prefab \"" + prefabName.AsString() + "\"");
      return nullptr;
    }
    const int outerSite = _site;
    // _file still names the file that holds this entry, which is what `where` has to record;
    // BuildPrefabRoot switches it. Sites are referred to by index because this vector can move its
    // elements as it grows.
    _sites.push_back({asset->file, _file + " " + (entry.Path().empty() ? "/" : entry.Path()), outerSite});
    _site = static_cast<int>(_sites.size()) - 1;
    GameObject* g = BuildPrefabRoot(*asset, parent, scene, depth);
    // From here on the entries belong to the outer file, so their errors and references must carry
    // its site again.
    _site = outerSite;
    if (!g || Failed()) return g;
    // Applies when the instance is itself the root entry of a prefab file: its object then also
    // becomes the root of that outer file's scope.
    if (scope && scope->roots.empty()) scope->roots.push_back(g);
    // The prefab's root keeps its own placement unless the instance gives one.
    if (JsonView name = entry.Get("name"); name.Exists()) {
      if (!name.IsString()) {
        Fail(name.Path(), "expected a string");
        return g;
      }
      g->SetName(name.AsString());
    }
    if (!ApplyObjectFields(entry, *g)) return g;
    if (JsonView overrides = entry.Get("overrides"); overrides.Exists()) {
      if (!overrides.IsArray()) {
        Fail(overrides.Path(), "expected an array of overrides");
        return g;
      }
      for (size_t i = 0; i < overrides.Size(); ++i) {
        JsonView o = overrides.At(i);
        if (!o.IsObject()) {
          Fail(o.Path(), "expected an override object");
          return g;
        }
        JsonView path = o.Get("path");
        GameObject* target = g;
        if (path.Exists()) {
          if (!path.IsString()) {
            Fail(path.Path(), "expected a path inside the prefab");
            return g;
          }
          // An override without a path, or with an empty one, changes the prefab's root.
          target = path.AsString().empty() ? g : g->Find(path.AsString());
          if (!target) {
            Fail(path.Path(), "no object \"" + path.AsString() + "\" in prefab \"" + asset->name + "\"");
            return g;
          }
        }
        bool okO = true;
        o.ForEachMember([&](const std::string& key, const JsonView&) {
          static const std::set<std::string> known = {"path", "name", "tag", "layer", "active", "transform", "components"};
          if (okO && !known.count(key)) okO = Fail(o.Path() + "/" + key, "unknown override entry \"" + key + "\"");
        });
        if (!okO) return g;
        if (JsonView name = o.Get("name"); name.Exists() && name.IsString()) target->SetName(name.AsString());
        if (!ApplyObjectFields(o, *target)) return g;
        if (!ApplyComponents(o.Get("components"), *target, true)) return g;
      }
    }
    if (!ApplyComponents(entry.Get("components"), *g, false)) return g;
    BuildChildren(entry.Get("children"), *g, scope, depth);
    return g;
  }

  World& _world;
  const std::string _rootFile;  // the file being loaded
  std::string _file;            // the file being read now: the loaded one or a prefab inside it
  std::vector<Site> _sites;  // every prefab instance entry met so far
  int _site = -1;            // the one being built (-1: none, the loaded file itself)
  std::string _error;
  std::vector<PendingRef> _refs;
  std::vector<GameObject*> _created;
  Scope _sceneScope;
  std::vector<std::unique_ptr<Scope>> _scopes;
  // Starts with a null entry so that back() is valid even outside a scope; Resolve finds nothing
  // for a reference that carries it.
  std::vector<Scope*> _scopeStack{nullptr};
  GameObject* _self = nullptr;
  const Component* _fieldOwner = nullptr;
  const FieldInfo* _field = nullptr;
};

// Undoes a failed load. An object with a parent outside the set, such as a prefab root placed
// under an existing object, counts as a root and is destroyed; the existing parent is left alone.
void Discard(World& world, const std::vector<GameObject*>& created) {
  // Only roots of the created set: destroying them takes the rest along, so later entries are
  // looked up by id rather than touched through their (by then dangling) pointers.
  std::vector<ObjectId> ids;
  ids.reserve(created.size());
  for (GameObject* g : created) ids.push_back(g->Id());
  for (ObjectId id : ids)
    if (auto* g = static_cast<GameObject*>(world.Objects().Get(id))) {
      GameObject* p = g->Parent();
      // std::find compares pointer values only, so entries already destroyed are not dereferenced.
      bool parentCreated = p && std::find(created.begin(), created.end(), p) != created.end();
      if (!parentCreated) world.DestroyImmediate(g);
    }
}

}  // namespace

// `error` is written only on failure. The depth is checked before the document is handed out, so
// later recursive walks over it are bounded.
std::shared_ptr<const ParsedAsset> ParseAsset(const std::string& file, const std::string& text, std::string& error) {
  auto parsed = std::make_shared<ParsedAsset>();
  parsed->file = file;
  // The last argument turns exceptions off; bad text then gives a discarded value, which is tested
  // next.
  parsed->doc = nlohmann::json::parse(text, nullptr, false);
  if (parsed->doc.is_discarded()) {
    error = "[Assets] " + file + ": not valid JSON";
    return nullptr;
  }
  if (!parsed->doc.is_object()) {
    error = "[Assets] " + file + ": expected a JSON object";
    return nullptr;
  }
  if (Depth(parsed->doc, 0) > kMaxNesting * 4) {
    error = "[Assets] " + file + ": nested too deep";
    return nullptr;
  }
  std::set<std::string> names;
  CollectPrefabNames(parsed->doc, names, 0);
  parsed->prefabs.assign(names.begin(), names.end());
  return parsed;
}

const std::vector<std::string>& PrefabNamesOf(const ParsedAsset& parsed) { return parsed.prefabs; }

// The view points into `parsed`, which has to stay alive as long as the view is used.
JsonView DocumentOf(const ParsedAsset& parsed) { return JsonView(&parsed.doc, ""); }

// `compiled` stays null for a prefab that did not compile, and Build may return null for this one
// call. Both cases fall through to the JSON path, which does its own placement, waking and error
// report.
GameObject* InstantiatePrefab(World& world, const PrefabAsset& prefab, Transform* parent,
                              const PlacementOverride* placement) {
  PrefabTemplate::CompileOnce(world, prefab);
  if (prefab.compiled)
    if (GameObject* root = prefab.compiled->Build(world, parent)) {
      // Applied after parenting and before waking, so that components already see the final
      // position when they wake.
      if (placement) {
        root->GetTransform().SetPosition(placement->position);
        root->GetTransform().SetRotation(placement->rotation);
      }
      world.Internal().WakeHierarchy(*root);
      return root;
    }
  return InstantiatePrefabFromJson(world, prefab, parent, placement);
}

GameObject* InstantiatePrefabFromJson(World& world, const PrefabAsset& prefab, Transform* parent,
                                      const PlacementOverride* placement) {
  Instantiation inst(world, prefab.file);
  GameObject* root = inst.BuildPrefabRoot(prefab, parent, nullptr, 0);
  // The result can be ignored because a failure is recorded in `inst` and tested on the next line.
  if (!inst.Failed()) inst.ResolveReferences();
  if (inst.Failed() || !root) {
    Log::Error(inst.Failed() ? inst.Error() : "[Assets] " + prefab.file + ": nothing to create");
    Discard(world, inst.Created());
    return nullptr;
  }
  if (placement) {
    root->GetTransform().SetPosition(placement->position);
    root->GetTransform().SetRotation(placement->rotation);
  }
  world.Internal().WakeHierarchy(*root);
  return root;
}

// Unlike the prefab functions, this hands the error to the caller instead of logging it.
bool InstantiateScene(World& world, const SceneAsset& asset, Scene& scene, std::string& error) {
  Instantiation inst(world, asset.file);
  const auto& doc = asset.parsed->doc;
  JsonView root(&doc, "");
  root.ForEachMember([&](const std::string& key, const JsonView& v) {
    // "description": one line of free text about the scene for people and tools; the game never reads it.
    if (key == "description") {
      if (!v.IsString()) inst.Fail(v.Path(), "expected a string");
    } else if (key != "name" && key != "objects") {
      inst.Fail(v.Path(), "unknown entry \"" + key + "\"");
    }
  });
  // Top-level keys are checked first, so a file with an unknown one fails before any object is
  // created.
  if (!inst.Failed()) inst.BuildSceneRoots(root.Get("objects"), scene);
  if (!inst.Failed()) inst.ResolveReferences();
  if (inst.Failed()) {
    error = inst.Error();
    Discard(world, inst.Created());
    return false;
  }
  return true;
}

// Has to run before files that name layers are instantiated, since ApplyObjectFields refuses a
// name missing from the table. An unset directory or an absent file is accepted silently and
// leaves the table as it is.
void LoadLayerSettings(World& world) {
  const std::string& dir = world.App().assetDirectory;
  if (dir.empty()) return;
  std::string path = (std::filesystem::path(dir) / "settings" / "layers.json").string();
  std::ifstream in(path);
  if (!in) return;
  std::ostringstream ss;
  ss << in.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("layers") || !j["layers"].is_array()) {
    Log::Error("[Assets] " + path + ": expected {\"layers\": [names...]}");
    return;
  }
  // Names are added in file order. A refused entry is logged and skipped, and the ones after it
  // are still tried.
  for (const auto& n : j["layers"])
    if (!n.is_string() || world.Layers().Add(n.get<std::string>()) < 0)
      Log::Error("[Assets] " + path + ": bad or too many layers");
}

}  // namespace mb
