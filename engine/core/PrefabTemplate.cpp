/*
 * Compiles a prefab document into a flat list of steps and replays that list to create instances.
 * TemplateCompiler walks the JSON recursively, numbers objects and components in creation order
 * and emits one step per change; nested prefabs are expanded in place, so the list has no notion
 * of nesting left. PrefabTemplate::Build then runs the steps in order, using those numbers as
 * indices into a shared scratch set, and resolves references between objects only after the last
 * step. Any refusal on either side ends in null, which sends the caller to the JSON loader.
 * CompileOnce records the outcome in the asset, so it has to run before a template can be found
 * there.
 */
#include "engine/core/PrefabTemplate.h"

#include <functional>
#include <string_view>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace mb {

namespace {

constexpr int kMaxNesting = 64;  // of children and prefab instances, as the JSON loader counts them

// Reads values while compiling: any refusal only marks the compilation failed (the JSON loader
// reports it when the caller falls back to it).
class CompileContext final : public FieldContext {
 public:
  // This context serves only the transform values read in ObjectFields, which are vectors,
  // quaternions and single floats, so references and prefabs have nothing to record here.
  // Component fields are not read while compiling; Build reads them with BuildScratch.
  bool Fail(const std::string&, const std::string&) override { return false; }
  void DeferReference(std::string, std::string, std::function<bool(GameObject*)>) override {}
  Prefab LoadPrefab(const std::string&) override { return {}; }
};

// True when every member key of `entry` is in `known`; an entry without members passes. The visit
// cannot be cut short, so the result is accumulated. A single unknown key makes the callers refuse
// the whole template.
bool KnownKeys(const JsonView& entry, std::initializer_list<std::string_view> known) {
  bool ok = true;
  entry.ForEachMember([&](const std::string& key, const JsonView&) {
    bool found = false;
    for (std::string_view k : known) found = found || key == k;
    ok = ok && found;
  });
  return ok;
}

}  // namespace

// Walks a prefab file as the JSON loader's instantiation does and writes down each step it would
// take, with what it would look up already looked up.
class TemplateCompiler {
 public:
  TemplateCompiler(World& world, PrefabTemplate& t) : _world(world), _t(t) {}

  bool CompileRoot(const PrefabAsset& prefab) {
    // The first object created gets index 0, and Build returns the first object as the instance's
    // root, so any other result here cannot be used.
    const int root = CompilePrefabRoot(prefab, -1, 0);
    if (!_ok || root != 0) return false;
    // References are resolved from the root of the scope they are written in, known only now.
    for (auto& op : _t._ops)
      if (op.kind == PrefabTemplate::OpKind::Field) {
        // Until now the step held the index of a scope; it becomes the index of that scope's root
        // object. If scope 1 is a nested prefab whose first object is number 3, a field written in
        // that file changes from 1 to 3.
        op.scopeRoot = _scopeRoots[static_cast<size_t>(op.scopeRoot)];
        if (op.scopeRoot < 0) return false;
      }
    _t._objects = static_cast<int>(_objects.size());
    _t._components = _components;
    return true;
  }

 private:
  using Op = PrefabTemplate::Op;
  using OpKind = PrefabTemplate::OpKind;

  // Compile-time picture of an object, holding just what later steps look up: its current name and
  // children for override paths, and its components for overrides that modify them.
  struct Object {
    std::string name;
    std::vector<int> children;
    std::vector<std::pair<const TypeInfo*, int>> components;  // type, component index, in order
  };

  // Marks the whole compilation as refused and returns false, so bool methods can return it
  // directly and int methods write `return Fail(), -1`. Nothing sets _ok back to true.
  bool Fail() { return _ok = false; }

  // The returned reference points into the step list and is valid only until the next Emit, which
  // may reallocate it. Fill the step in before emitting another.
  Op& Emit(OpKind kind, int object) {
    Op op;
    op.kind = kind;
    op.object = object;
    _t._ops.push_back(std::move(op));
    return _t._ops.back();
  }

  // Emits the step and mirrors the new object in _objects; both must use the same index, because
  // Build stores the real object at that position. A parent is created before its children, so its
  // index is always lower.
  int Create(std::string name, int parent, int scope) {
    const int index = static_cast<int>(_objects.size());
    Op& op = Emit(OpKind::Create, index);
    op.parent = parent;
    op.text = name;
    _objects.push_back({std::move(name), {}, {}});
    if (parent >= 0) _objects[static_cast<size_t>(parent)].children.push_back(index);
    // The first object created in a scope is its root; later ones leave the entry alone.
    if (_scopeRoots[static_cast<size_t>(scope)] < 0) _scopeRoots[static_cast<size_t>(scope)] = index;
    return index;
  }

  // Transform::Find on the objects compiled so far: names as they are at this step.
  int FindPath(int from, std::string_view path) const {
    // Empty and "." segments are skipped, so "Body//./Arm" finds the same object as "Body/Arm",
    // and an empty path yields `from` itself. Among children of equal name the first in creation
    // order wins. Returns -1 when a segment has no match.
    int cur = from;
    while (!path.empty()) {
      const size_t slash = path.find('/');
      const std::string_view name = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
      if (name.empty() || name == ".") continue;
      int next = -1;
      for (int c : _objects[static_cast<size_t>(cur)].children)
        if (_objects[static_cast<size_t>(c)].name == name) {
          next = c;
          break;
        }
      if (next < 0) return -1;
      cur = next;
    }
    return cur;
  }

  // Opens a new scope for the file, since references written in it start from its own root rather
  // than from the root of the file that names it.
  int CompilePrefabRoot(const PrefabAsset& prefab, int parent, int depth) {
    const int scope = static_cast<int>(_scopeRoots.size());
    _scopeRoots.push_back(-1);
    // Entering a file costs a nesting level just as a child does. The outermost root is at depth
    // 1, so a prefab that contains itself is refused at depth 65 instead of recursing forever.
    return CompileEntry(DocumentOf(*prefab.parsed), parent, scope, depth + 1);
  }

  int CompileEntry(const JsonView& entry, int parent, int scope, int depth) {
    if (depth > kMaxNesting || !entry.IsObject()) return Fail(), -1;
    // An entry that names a prefab takes the other route, with its own set of allowed keys.
    if (JsonView prefab = entry.Get("prefab"); prefab.Exists()) return CompileInstance(entry, prefab, parent, scope, depth);
    if (!KnownKeys(entry, {"name", "tag", "layer", "active", "transform", "components", "children"})) return Fail(), -1;
    JsonView name = entry.Get("name");
    if (name.Exists() && !name.IsString()) return Fail(), -1;
    // The object must exist before its fields and components are emitted, as those steps refer to
    // it by index.
    const int g = Create(name.Exists() ? name.AsString() : "GameObject", parent, scope);
    if (!ObjectFields(entry, g) || !Components(entry.Get("components"), g, false, scope))
      return -1;
    Children(entry.Get("children"), g, scope, depth);
    return _ok ? g : -1;
  }

  void Children(const JsonView& children, int g, int scope, int depth) {
    if (!children.Exists()) return;
    if (!children.IsArray()) {
      Fail();
      return;
    }
    // The result of each child is ignored because a refusal is kept in _ok, which also ends the
    // loop.
    for (size_t i = 0; i < children.Size() && _ok; ++i) CompileEntry(children.At(i), g, scope, depth + 1);
  }

  // Expands the named prefab first, then applies this entry's changes on top: name and object
  // fields, overrides, added components, added children. The order matters: overrides are looked
  // up before the additions exist, so they can reach only what the nested prefab brought along.
  int CompileInstance(const JsonView& entry, const JsonView& prefabName, int parent, int scope, int depth) {
    if (!prefabName.IsString()) return Fail(), -1;
    if (!KnownKeys(entry, {"prefab", "name", "tag", "layer", "active", "transform", "overrides", "components", "children"}))
      return Fail(), -1;
    std::string error;
    auto asset = _world.Assets().LoadPrefab(prefabName.AsString(), error);
    if (!asset) return Fail(), -1;
    // Field steps hold views into the nested document, so the asset must live as long as the
    // template.
    _t._keepAlive.push_back(asset);
    const int g = CompilePrefabRoot(*asset, parent, depth);
    if (!_ok || g < 0) return Fail(), -1;
    // When a file's own root is a prefab instance, no Create ran in the outer scope, so the
    // instance's root has to serve as the root of both scopes.
    if (_scopeRoots[static_cast<size_t>(scope)] < 0) _scopeRoots[static_cast<size_t>(scope)] = g;
    if (JsonView name = entry.Get("name"); name.Exists()) {
      if (!name.IsString()) return Fail(), -1;
      Rename(g, name.AsString());
    }
    if (!ObjectFields(entry, g)) return -1;
    if (JsonView overrides = entry.Get("overrides"); overrides.Exists()) {
      if (!overrides.IsArray()) return Fail(), -1;
      for (size_t i = 0; i < overrides.Size(); ++i) {
        JsonView o = overrides.At(i);
        if (!o.IsObject()) return Fail(), -1;
        int target = g;
        if (JsonView path = o.Get("path"); path.Exists()) {
          if (!path.IsString()) return Fail(), -1;
          // The path is resolved against names as changed by earlier steps: once an override has
          // renamed "Arm" to "Hand", a later one must say "Hand". An override without a path
          // changes the instance's root.
          target = FindPath(g, path.AsString());
          if (target < 0) return Fail(), -1;
        }
        if (!KnownKeys(o, {"path", "name", "tag", "layer", "active", "transform", "components"})) return Fail(), -1;
        if (JsonView name = o.Get("name"); name.Exists() && name.IsString()) Rename(target, name.AsString());
        // References in an override use the scope of the file that contains the override, not that
        // of the nested prefab it changes.
        if (!ObjectFields(o, target) || !Components(o.Get("components"), target, true, scope)) return -1;
      }
    }
    if (!Components(entry.Get("components"), g, false, scope)) return -1;
    Children(entry.Get("children"), g, scope, depth);
    return _ok ? g : -1;
  }

  // Changes the name in both places: the step renames the real object during Build, and the model
  // keeps later path lookups in agreement with it.
  void Rename(int g, std::string name) {
    Emit(OpKind::Name, g).text = name;
    _objects[static_cast<size_t>(g)].name = std::move(name);
  }

  bool ObjectFields(const JsonView& e, int g) {
    if (JsonView tag = e.Get("tag"); tag.Exists()) {
      if (!tag.IsString()) return Fail();
      Emit(OpKind::Tag, g).text = tag.AsString();
    }
    if (JsonView layer = e.Get("layer"); layer.Exists()) {
      int index = -1;
      // The layer is stored as a number, either looked up by name now or given as an integer from
      // 0 to 31. Since the name is not kept, a layer table changed later has no effect on a
      // compiled template.
      if (layer.IsString())
        index = _world.Layers().IndexOf(layer.AsString());
      else if (layer.IsInteger() && layer.AsInteger() >= 0 && layer.AsInteger() < 32)
        index = static_cast<int>(layer.AsInteger());
      if (index < 0) return Fail();
      Emit(OpKind::Layer, g).integer = index;
    }
    if (JsonView active = e.Get("active"); active.Exists()) {
      if (!active.IsBool()) return Fail();
      Emit(OpKind::Active, g).integer = active.AsBool() ? 1 : 0;
    }
    JsonView t = e.Get("transform");
    if (!t.Exists()) return true;
    if (!t.IsObject()) return Fail();
    CompileContext ctx;
    bool ok = true;
    t.ForEachMember([&](const std::string& key, const JsonView& v) {
      if (!ok) return;
      if (key == "position") {
        Vec3 p;
        ok = FieldTraits<Vec3>::Read(v, p, ctx);
        if (ok) Emit(OpKind::Position, g).vec = p;
      } else if (key == "rotation") {
        Quat q;
        ok = FieldTraits<Quat>::Read(v, q, ctx);
        if (ok) Emit(OpKind::Rotation, g).quat = q;
      } else if (key == "scale") {
        Vec3 s;
        // A plain number scales uniformly: 2 becomes {2, 2, 2}. Anything else must read as a
        // vector.
        if (v.IsNumber()) {
          float f = 1;
          ok = FieldTraits<float>::Read(v, f, ctx);
          s = {f, f, f};
        } else {
          ok = FieldTraits<Vec3>::Read(v, s, ctx);
        }
        if (ok) Emit(OpKind::Scale, g).vec = s;
      } else {
        ok = false;
      }
    });
    return ok || Fail();
  }

  // With `modify` false each entry adds a component; with it true each entry must match a
  // component the object already has, and the first of that type is changed if there are several.
  bool Components(const JsonView& list, int g, bool modify, int scope) {
    if (!list.Exists()) return true;
    if (!list.IsArray()) return Fail();
    for (size_t i = 0; i < list.Size(); ++i) {
      JsonView c = list.At(i);
      if (!c.IsObject()) return Fail();
      JsonView type = c.Get("type");
      if (!type.IsString()) return Fail();
      const TypeInfo* info = ComponentRegistry::Instance().Find(type.AsString());
      if (!info) return Fail();
      // The reference stays valid through the loop because nothing here creates objects, which
      // could reallocate _objects.
      auto& owned = _objects[static_cast<size_t>(g)].components;
      int component = -1;
      if (modify) {
        for (const auto& [t, index] : owned)
          if (t->name == info->name) {
            component = index;
            break;
          }
        if (component < 0) return Fail();
      } else {
        // Components are numbered across the whole template, not per object, so Build can keep
        // them in one array.
        component = _components++;
        Op& op = Emit(OpKind::AddComponent, g);
        op.component = component;
        op.type = info;
        owned.emplace_back(info, component);
      }
      bool ok = true;
      c.ForEachMember([&](const std::string& key, const JsonView& v) {
        // "type" was used above and "enabled" is handled after the loop, so the Enabled step
        // follows the component's field steps wherever the key stands in the entry.
        if (!ok || key == "type" || key == "enabled") return;
        int field = -1;
        for (size_t f = 0; f < info->fields.size(); ++f)
          if (info->fields[f].name == key) {
            field = static_cast<int>(f);
            break;
          }
        if (field < 0) {
          ok = false;
          return;
        }
        Op& op = Emit(OpKind::Field, g);
        op.component = component;
        op.type = info;
        op.integer = field;
        op.scopeRoot = scope;  // the scope's index until CompileRoot knows its root
        op.value = v.Untracked();  // replayed without paths: a refusal falls back to the JSON loader
      });
      if (!ok) return Fail();
      if (JsonView en = c.Get("enabled"); en.Exists()) {
        if (!en.IsBool()) return Fail();
        Op& op = Emit(OpKind::Enabled, g);
        op.component = component;
        op.integer = en.AsBool() ? 1 : 0;
      }
    }
    return true;
  }

  World& _world;
  PrefabTemplate& _t;
  bool _ok = true;
  std::vector<Object> _objects;
  std::vector<int> _scopeRoots;  // per scope (a prefab file's objects): its root object
  int _components = 0;
};

// Returns null for an asset without a parsed document or with anything the compiler refuses; a
// half-filled template is dropped with its pointer.
std::unique_ptr<PrefabTemplate> PrefabTemplate::Compile(World& world, const PrefabAsset& prefab) {
  if (!prefab.parsed) return nullptr;
  std::unique_ptr<PrefabTemplate> t(new PrefabTemplate());
  t->_self = &prefab;
  TemplateCompiler compiler(world, *t);
  if (!compiler.CompileRoot(prefab)) return nullptr;
  t->_ops.shrink_to_fit();
  return t;
}

void PrefabTemplate::CompileOnce(World& world, const PrefabAsset& prefab) {
  // A refusal is remembered as well, so a file that cannot be compiled is not walked again on each
  // call.
  if (prefab.compiled || prefab.templateRefused) return;
  prefab.compiled = Compile(world, prefab);
  prefab.templateRefused = !prefab.compiled;
}

PrefabTemplate::~PrefabTemplate() = default;

namespace {

// What an instantiation from a template keeps while it runs; one set, reused by every
// instantiation, so that a warm one allocates nothing of its own.
struct BuildScratch final : FieldContext {
  struct PendingRef {
    std::string path;
    std::function<bool(GameObject*)> assign;
    int scopeRoot;
    int self;
    const Component* owner;
    const FieldInfo* field;
  };
  World* world = nullptr;
  std::vector<GameObject*> objects;
  std::vector<Component*> components;
  std::vector<PendingRef> refs;
  size_t liveRefs = 0;  // refs[0, liveRefs) are this instantiation's; the rest keep their storage
  bool failed = false;
  // The field being read.
  int scopeRoot = -1;
  int self = -1;
  const Component* owner = nullptr;
  const FieldInfo* field = nullptr;
  bool busy = false;

  bool Fail(const std::string&, const std::string&) override {
    failed = true;
    return false;
  }
  // Called from within a field reader. The target may not have been created yet, so the path and
  // the assignment are stored along with the object, scope, component and field that Build set
  // just before the read.
  void DeferReference(std::string refPath, std::string, std::function<bool(GameObject*)> assign) override {
    if (liveRefs == refs.size()) refs.emplace_back();
    PendingRef& r = refs[liveRefs++];
    r.path.swap(refPath);
    r.assign = std::move(assign);
    r.scopeRoot = scopeRoot;
    r.self = self;
    r.owner = owner;
    r.field = field;
  }
  Prefab LoadPrefab(const std::string& name) override {
    std::string error;
    auto asset = world->Assets().LoadPrefab(name, error);
    if (!asset) return {};
    // Compiles the prefab named by a field right away, so that spawning from that field later does
    // not have to.
    PrefabTemplate::CompileOnce(*world, *asset);
    return Prefab(asset);
  }
  // A field read again (an override) replaces the references read into it before.
  void ForgetReferencesOf(const Component* c, const FieldInfo* f) {
    // Compacts the live range in place and keeps its order. With references A, B, C and B to be
    // dropped, C is swapped into B's slot and the live count falls from 3 to 2.
    size_t kept = 0;
    for (size_t i = 0; i < liveRefs; ++i) {
      if (refs[i].owner == c && refs[i].field == f) continue;
      if (kept != i) std::swap(refs[kept], refs[i]);
      ++kept;
    }
    liveRefs = kept;
  }
  // "." is the object that holds the component and "./Arm" is searched from it; an empty path is
  // the scope's root and "Arm" is searched from that root. The result is null when the search
  // finds nothing.
  GameObject* Resolve(const PendingRef& r) const {
    std::string_view p = r.path;
    GameObject* self = objects[static_cast<size_t>(r.self)];
    if (p == ".") return self;
    if (p.rfind("./", 0) == 0) return self->Find(p.substr(2));
    GameObject* root = objects[static_cast<size_t>(r.scopeRoot)];
    return p.empty() ? root : root->Find(p);
  }
};

BuildScratch& Scratch() {
  static BuildScratch scratch;
  return scratch;
}

}  // namespace

GameObject* PrefabTemplate::Build(World& world, Transform* parent) const {
  BuildScratch& s = Scratch();
  // There is just one scratch set, so a nested Build would overwrite the objects and components
  // the outer one is still using.
  if (s.busy) return nullptr;  // a field reader instantiating: the JSON loader handles that one
  s.busy = true;
  s.world = &world;
  s.failed = false;
  s.liveRefs = 0;
  s.objects.assign(static_cast<size_t>(_objects), nullptr);
  s.components.assign(static_cast<size_t>(_components), nullptr);
  bool ok = true;
  for (const Op& op : _ops) {
    // For Create the slot is still null; for the other kinds an earlier step has filled it.
    GameObject* g = op.kind == OpKind::Create ? nullptr : s.objects[static_cast<size_t>(op.object)];
    switch (op.kind) {
      case OpKind::Create: {
        Transform* p = op.parent < 0 ? parent : &s.objects[static_cast<size_t>(op.parent)]->GetTransform();
        s.objects[static_cast<size_t>(op.object)] = world.CreateGameObject(op.text, p);
        break;
      }
      case OpKind::Name:
        g->SetName(op.text);
        break;
      case OpKind::Tag:
        g->SetTag(op.text);
        break;
      case OpKind::Layer:
        g->SetLayer(op.integer);
        break;
      case OpKind::Active:
        g->SetActiveSilently(op.integer != 0);
        break;
      case OpKind::Position:
        g->GetTransform().SetLocalPosition(op.vec);
        break;
      case OpKind::Rotation:
        g->GetTransform().SetLocalRotation(op.quat);
        break;
      case OpKind::Scale:
        g->GetTransform().SetLocalScale(op.vec);
        break;
      case OpKind::AddComponent: {
        auto created = op.type->create();
        // The raw pointer is taken before ownership moves on, because later Field and Enabled
        // steps reach the component through this array.
        s.components[static_cast<size_t>(op.component)] = created.get();
        g->AttachComponent(std::move(created), false);
        break;
      }
      case OpKind::Field: {
        Component* c = s.components[static_cast<size_t>(op.component)];
        // A type registered again since the compilation may have other fields: refuse, do not guess.
        if (static_cast<size_t>(op.integer) >= op.type->fields.size()) {
          ok = false;
          break;
        }
        const FieldInfo& f = op.type->fields[static_cast<size_t>(op.integer)];
        // An override may read a field a second time. Without this, the reference from the first
        // read would still be resolved, and could fail the build although it had been replaced.
        s.ForgetReferencesOf(c, &f);
        s.scopeRoot = op.scopeRoot;
        s.self = op.object;
        s.owner = c;
        s.field = &f;
        // Both signs of refusal count: the reader's own result and a call to Fail that the reader
        // did not pass on.
        ok = f.read(*c, op.value, s) && !s.failed;
        s.owner = nullptr;
        s.field = nullptr;
        break;
      }
      case OpKind::Enabled:
        s.components[static_cast<size_t>(op.component)]->SetEnabledSilently(op.integer != 0);
        break;
    }
    // The breaks above leave only the switch, so this one is needed to stop the replay.
    if (!ok) break;
  }
  // References wait until all objects exist and carry their final names, since a field may point
  // to a child created by a later step. One missing target or refused assignment fails the whole
  // build.
  for (size_t i = 0; ok && i < s.liveRefs; ++i) {
    GameObject* target = s.Resolve(s.refs[i]);
    ok = target && s.refs[i].assign(target);
  }
  GameObject* root = s.objects.empty() ? nullptr : s.objects.front();
  for (size_t i = 0; i < s.liveRefs; ++i) s.refs[i].assign = nullptr;  // nothing of this instance stays referenced
  s.liveRefs = 0;
  s.busy = false;
  if (!ok) {
    // Destroying the root discards the partial instance, as the other objects were created beneath
    // it. If the first step did not run there is no root to remove.
    if (root) world.DestroyImmediate(root);
    return nullptr;
  }
  return root;
}

}  // namespace mb
