/*
 * Keeps component types in one list searched linearly: by name, by per-type key, or by the typeid
 * of a live component.
 */
#include "engine/core/Serialization.h"

#include <typeinfo>

#include "engine/core/Assets.h"

namespace mb {

const std::string& Prefab::Name() const {
  static const std::string empty;
  return _asset ? _asset->name : empty;
}

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Insert(TypeInfo info, const void* key) {
  // Replacing in place keeps the entry's position and TypeInfo pointers from earlier lookups
  // valid, though pointers into its old fields or methods are not.
  for (auto& e : _types)
    if (e.info->name == info.name) {
      *e.info = std::move(info);
      e.key = key;
      return;
    }
  // Each TypeInfo has its own heap allocation, so growing the list never moves it.
  _types.push_back({std::make_unique<TypeInfo>(std::move(info)), key});
}

const TypeInfo* ComponentRegistry::Find(std::string_view name) const {
  for (const auto& e : _types)
    if (e.info->name == name) return e.info.get();
  return nullptr;
}

const TypeInfo* ComponentRegistry::FindByKey(const void* key) const {
  for (const auto& e : _types)
    if (e.key == key) return e.info.get();
  return nullptr;
}

const std::string& ComponentRegistry::NameOf(const Component& c) const {
  static const std::string empty;
  const std::type_info& t = typeid(c);
  // Matches the exact dynamic type: an unregistered class derived from a registered one yields the
  // empty string.
  for (const auto& e : _types)
    if (*e.info->type == t) return e.info->name;
  return empty;
}

}  // namespace mb
