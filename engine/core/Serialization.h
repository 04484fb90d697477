// The component registry: component types by name with descriptions of their fields, so that scene
// and prefab files can create and fill them.
//
// A component describes its scene-file fields (and the methods scene files may call) in a static
// member, defined in its own .cpp:
//
//   class Spinner final : public mb::Component {
//    public:
//     static void Describe(mb::TypeBuilder<Spinner>& t);
//     void Reverse();
//    private:
//     float _speed = 90;
//     ...
//   };
//   void Spinner::Describe(mb::TypeBuilder<Spinner>& t) {
//     t.Field("speed", &Spinner::_speed);        // numbers (finite), bools, strings, vectors, colours
//     t.Field("mode", &Spinner::_mode);          // enums with EnumNames<E> declared
//     t.Field("target", &Spinner::_target);      // Ref<GameObject> or Ref<SomeComponent>: by path
//     t.Field("coinPrefab", &Spinner::_coin);    // Prefab: a template by name
//     t.Field("points", &Spinner::_points);      // std::vector of any of these
//     t.Method("Reverse", &Spinner::Reverse);    // void() or void(bool): UI bindings call it by name
//   }
//
// and is added by name, once, to one of the two catalogues of types: mb::RegisterEngineTypes()
// (engine/EngineTypes.cpp) or mallowby::RegisterGameTypes() (game/GameTypes.cpp):
//
//   registry.Add<Spinner>("Spinner");
//
// A type without fields needs no Describe. A derived type does not inherit its base's Describe: it
// declares its own, which may call a shared helper for the base's fields.
//
// References are paths from the root of the file being loaded ("Player/Wrapper/Model"); "." is the
// object that owns the component, "./Child" is relative to it. A reference to a component type is
// resolved to the first component of that type on the object at the path.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace mb {

class PrefabAsset;

// A template to create objects from: a prefab file by name. Cheap to copy.
class Prefab {
 public:
  Prefab() = default;
  explicit Prefab(std::shared_ptr<const PrefabAsset> asset) : _asset(std::move(asset)) {}
  explicit operator bool() const { return _asset != nullptr; }
  const PrefabAsset* Asset() const { return _asset.get(); }
  const std::string& Name() const;

 private:
  std::shared_ptr<const PrefabAsset> _asset;
};

// What a field reader can use while a file is being instantiated.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // Records an error; the whole load fails and one line names the file and `path`.
  virtual bool Fail(const std::string& path, const std::string& message) = 0;
  // Resolves `refPath` once every object of the file exists; `assign` returns false when the
  // object does not fit (for example it lacks the wanted component).
  virtual void DeferReference(std::string refPath, std::string jsonPath,
                              std::function<bool(GameObject*)> assign) = 0;
  virtual Prefab LoadPrefab(const std::string& name) = 0;
};

// Names of an enum's values, in value order starting at 0, for scene files:
//   template <> struct mb::EnumNames<Mode> { static constexpr const char* names[] = {"A", "B"}; };
template <class E>
struct EnumNames;

template <class T, class Enable = void>
struct FieldTraits;

// Numbers must be finite and fit their field: a value beyond a float's range would reach physics and
// rendering as infinity.
template <>
struct FieldTraits<double> {
  static bool Read(const JsonView& v, double& out, FieldContext& ctx) {
    if (!v.IsNumber()) return ctx.Fail(v.Path(), "expected a number");
    const double d = v.AsNumber();
    if (!std::isfinite(d)) return ctx.Fail(v.Path(), "expected a finite number");
    out = d;
    return true;
  }
};
template <>
struct FieldTraits<float> {
  static bool Read(const JsonView& v, float& out, FieldContext& ctx) {
    double d = 0;
    if (!FieldTraits<double>::Read(v, d, ctx)) return false;
    if (std::fabs(d) > std::numeric_limits<float>::max()) return ctx.Fail(v.Path(), "number out of range");
    out = static_cast<float>(d);
    return true;
  }
};
template <>
struct FieldTraits<int> {
  static bool Read(const JsonView& v, int& out, FieldContext& ctx) {
    if (!v.IsInteger()) return ctx.Fail(v.Path(), "expected an integer");
    long long i = v.AsInteger();
    if (i < INT_MIN || i > INT_MAX) return ctx.Fail(v.Path(), "integer out of range");
    out = static_cast<int>(i);
    return true;
  }
};
template <>
struct FieldTraits<bool> {
  static bool Read(const JsonView& v, bool& out, FieldContext& ctx) {
    if (!v.IsBool()) return ctx.Fail(v.Path(), "expected true or false");
    out = v.AsBool();
    return true;
  }
};
template <>
struct FieldTraits<std::string> {
  static bool Read(const JsonView& v, std::string& out, FieldContext& ctx) {
    if (!v.IsString()) return ctx.Fail(v.Path(), "expected a string");
    out = v.AsString();
    return true;
  }
};

namespace detail {
inline bool ReadFloats(const JsonView& v, float* out, size_t n, FieldContext& ctx) {
  // The usual case without a view per element: finite numbers that fit a float.
  double d[4];
  bool fits = n <= 4 && v.NumbersInto(d, n);
  for (size_t i = 0; fits && i < n; ++i)
    fits = std::isfinite(d[i]) && std::fabs(d[i]) <= std::numeric_limits<float>::max();
  if (fits) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(d[i]);
    return true;
  }
  // Otherwise element by element, so that the error names the element.
  if (!v.IsArray() || v.Size() != n) return ctx.Fail(v.Path(), "expected an array of " + std::to_string(n) + " numbers");
  for (size_t i = 0; i < n; ++i)
    if (!FieldTraits<float>::Read(v.At(i), out[i], ctx)) return false;
  return true;
}
}  // namespace detail

template <>
struct FieldTraits<Vec2> {
  static bool Read(const JsonView& v, Vec2& out, FieldContext& ctx) { return detail::ReadFloats(v, &out.x, 2, ctx); }
};
template <>
struct FieldTraits<Vec3> {
  static bool Read(const JsonView& v, Vec3& out, FieldContext& ctx) { return detail::ReadFloats(v, &out.x, 3, ctx); }
};
// Rotations are written as euler angles in degrees.
template <>
struct FieldTraits<Quat> {
  static bool Read(const JsonView& v, Quat& out, FieldContext& ctx) {
    Vec3 e;
    if (!detail::ReadFloats(v, &e.x, 3, ctx)) return false;
    out = Quat::Euler(e);
    return true;
  }
};
// Colours: "#RRGGBB", "#RRGGBBAA", or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldTraits<Color> {
  static bool Read(const JsonView& v, Color& out, FieldContext& ctx) {
    if (v.IsString()) {
      if (Color::FromHex(v.AsString().c_str(), out)) return true;
      return ctx.Fail(v.Path(), "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    if (v.IsArray() && v.Size() == 4) return detail::ReadFloats(v, &out.r, 4, ctx);
    out.a = 1;
    return detail::ReadFloats(v, &out.r, 3, ctx);
  }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(const JsonView& v, E& out, FieldContext& ctx) {
    const auto& names = EnumNames<E>::names;
    constexpr size_t n = sizeof(names) / sizeof(names[0]);
    if (v.IsString()) {
      std::string s = v.AsString();
      for (size_t i = 0; i < n; ++i)
        if (s == names[i]) {
          out = static_cast<E>(i);
          return true;
        }
      return ctx.Fail(v.Path(), "unknown value \"" + s + "\"");
    }
    if (v.IsInteger() && v.AsInteger() >= 0 && static_cast<size_t>(v.AsInteger()) < n) {
      out = static_cast<E>(v.AsInteger());
      return true;
    }
    return ctx.Fail(v.Path(), "expected one of the enum's names");
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static bool Read(const JsonView& v, std::vector<T>& out, FieldContext& ctx) {
    if (!v.IsArray()) return ctx.Fail(v.Path(), "expected an array");
    out.clear();
    out.resize(v.Size());
    for (size_t i = 0; i < v.Size(); ++i)
      if (!FieldTraits<T>::Read(v.At(i), out[i], ctx)) return false;
    return true;
  }
};

template <>
struct FieldTraits<Ref<GameObject>> {
  static bool Read(const JsonView& v, Ref<GameObject>& out, FieldContext& ctx) {
    if (v.IsNull()) {
      out.Reset();
      return true;
    }
    if (!v.IsString()) return ctx.Fail(v.Path(), "expected an object path");
    Ref<GameObject>* slot = &out;
    ctx.DeferReference(v.AsString(), v.Path(), [slot](GameObject* g) {
      *slot = Ref<GameObject>(g);
      return true;
    });
    return true;
  }
};

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static bool Read(const JsonView& v, Ref<C>& out, FieldContext& ctx) {
    if (v.IsNull()) {
      out.Reset();
      return true;
    }
    if (!v.IsString()) return ctx.Fail(v.Path(), "expected an object path");
    Ref<C>* slot = &out;
    ctx.DeferReference(v.AsString(), v.Path(), [slot](GameObject* g) {
      C* c = g->GetComponent<C>();
      if (!c) return false;
      *slot = Ref<C>(c);
      return true;
    });
    return true;
  }
};

template <>
struct FieldTraits<Prefab> {
  static bool Read(const JsonView& v, Prefab& out, FieldContext& ctx) {
    if (v.IsNull()) {
      out = Prefab();
      return true;
    }
    if (!v.IsString()) return ctx.Fail(v.Path(), "expected a prefab name");
    out = ctx.LoadPrefab(v.AsString());
    if (!out) return ctx.Fail(v.Path(), "unknown prefab \"" + v.AsString() + "\"");
    return true;
  }
};

struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const JsonView&, FieldContext&)> read;
};

// A method scene files may call by name (a UI control's binding): void() or void(bool).
struct MethodInfo {
  std::string name;
  std::function<void(Component&, bool)> call;
};

struct TypeInfo {
  std::string name;
  const std::type_info* type = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  const FieldInfo* FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
      if (f.name == fieldName) return &f;
    return nullptr;
  }
  const MethodInfo* FindMethod(std::string_view methodName) const {
    for (const auto& m : methods)
      if (m.name == methodName) return &m;
    return nullptr;
  }
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : _info(info) {}
  // `member` may belong to T or to one of its bases.
  template <class F, class Owner>
  TypeBuilder& Field(const char* name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    _info.fields.push_back({name, [member](Component& c, const JsonView& v, FieldContext& ctx) {
                              return FieldTraits<F>::Read(v, static_cast<T&>(c).*member, ctx);
                            }});
    return *this;
  }
  template <class Owner>
  TypeBuilder& Method(const char* name, void (Owner::*method)()) {
    static_assert(std::is_base_of_v<Owner, T>);
    _info.methods.push_back({name, [method](Component& c, bool) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }
  template <class Owner>
  TypeBuilder& Method(const char* name, void (Owner::*method)(bool)) {
    static_assert(std::is_base_of_v<Owner, T>);
    _info.methods.push_back({name, [method](Component& c, bool value) { (static_cast<T&>(c).*method)(value); }});
    return *this;
  }

 private:
  TypeInfo& _info;
};

// Every component type scene files can name. Filled by RegisterEngineTypes() and RegisterGameTypes()
// (and by tests for their own types) before anything is loaded, read by the loaders afterwards.
class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  // Adds T under `name` with the fields T::Describe gives (if T has one). Adding a name again
  // replaces its entry.
  template <class T>
  void Add(const char* name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    TypeInfo info;
    info.name = name;
    info.type = &typeid(T);
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::Describe(builder); }) {
      T::Describe(builder);
    } else {
      static_assert(
          !requires { &T::Describe; },
          "T::Describe does not take a TypeBuilder<T>&: a base's description is not inherited, declare one for T");
    }
    Insert(std::move(info), TypeKey<T>());
  }

  const TypeInfo* Find(std::string_view name) const;
  // The registered name of a component's dynamic type, or an empty string.
  const std::string& NameOf(const Component& c) const;
  template <class T>
  const TypeInfo* Find() const {
    return FindByKey(TypeKey<T>());
  }
  // Calls fn(const TypeInfo&) for every registered type, in the order they were added.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const auto& e : _types) fn(*e.info);
  }

 private:
  template <class T>
  static const void* TypeKey() {
    static const char key = 0;
    return &key;
  }
  void Insert(TypeInfo info, const void* key);
  const TypeInfo* FindByKey(const void* key) const;

  struct Entry {
    std::unique_ptr<TypeInfo> info;
    const void* key;
  };
  std::vector<Entry> _types;
};

}  // namespace mb
