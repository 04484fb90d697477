// Events of UI controls (a button's click, a toggle's change): listeners added in code, and bindings
// written in scene files that call a described method of a component by name:
//   "onClick": [{"target": "Canvas/Home", "method": "UIStartController.TapPlay"}]
// The methods are those a type's Describe lists (see Serialization.h):
//   t.Method("TapPlay", &UIStartController::TapPlay);       // void TapPlay()
//   t.Method("SetSound", &UISettingController::SetSound);   // void SetSound(bool)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Serialization.h"

namespace mb {

// The described methods of the registered component types.
class UiMethods {
 public:
  using Fn = std::function<void(Component&, bool)>;
  // Null when the type is not registered or has no such method.
  static const Fn* Find(const std::string& typeName, const std::string& method);
  // "Type.Method", or "Method" of any registered type.
  static bool Exists(const std::string& qualified);
};

struct UiBinding {
  Ref<GameObject> target;
  std::string typeName;  // empty: the first component of the target that has the method
  std::string method;
};

template <class T = bool>
class UiEventT {
 public:
  std::vector<UiBinding> bindings;

  int AddListener(std::function<void(T)> fn) {
    Listeners().push_back({++_nextId, std::move(fn)});
    return _nextId;
  }
  void RemoveListener(int id) { std::erase_if(Listeners(), [&](const auto& l) { return l.first == id; }); }
  void RemoveAllListeners() { Listeners().clear(); }
  size_t ListenerCount() const { return _listeners ? _listeners->size() : 0; }

  void Invoke(T value);

 private:
  std::vector<std::pair<int, std::function<void(T)>>>& Listeners() {
    if (!_listeners) _listeners = std::make_shared<std::vector<std::pair<int, std::function<void(T)>>>>();
    return *_listeners;
  }
  std::shared_ptr<std::vector<std::pair<int, std::function<void(T)>>>> _listeners;
  int _nextId = 0;
};

using UiEvent = UiEventT<bool>;

// Calls the bound method on the first component of `b.target` that has it; false (logged) if none.
bool InvokeBinding(const UiBinding& b, bool value);

template <class T>
void UiEventT<T>::Invoke(T value) {
  if (_listeners) {
    auto copy = *_listeners;  // listeners may add or remove listeners
    for (auto& [id, fn] : copy) fn(value);
  }
  for (const UiBinding& b : bindings) InvokeBinding(b, static_cast<bool>(value));
}

template <>
struct FieldTraits<UiBinding> {
  static bool Read(const JsonView& v, UiBinding& out, FieldContext& ctx);
};
template <class T>
struct FieldTraits<UiEventT<T>> {
  static bool Read(const JsonView& v, UiEventT<T>& out, FieldContext& ctx) {
    return FieldTraits<std::vector<UiBinding>>::Read(v, out.bindings, ctx);
  }
};

}  // namespace mb
