/*
 * Ties method names written in scene files to methods of live components. Reading a binding splits
 * the name and rejects one that no registered type has; InvokeBinding looks the method up again on
 * the target's components when the event fires. Component types must therefore be registered
 * before a scene that names their methods is read.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Log.h"

namespace mb {

// The result points into the type's own method record; the caller does not own it.
const UiMethods::Fn* UiMethods::Find(const std::string& typeName, const std::string& method) {
  const TypeInfo* type = ComponentRegistry::Instance().Find(typeName);
  const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
  return m ? &m->call : nullptr;
}

bool UiMethods::Exists(const std::string& qualified) {
  if (size_t dot = qualified.find('.'); dot != std::string::npos)
    return Find(qualified.substr(0, dot), qualified.substr(dot + 1)) != nullptr;
  bool found = false;
  // The walk has no early exit, so found short-circuits the remaining lookups instead.
  ComponentRegistry::Instance().ForEach([&](const TypeInfo& type) { found = found || type.FindMethod(qualified); });
  return found;
}

bool InvokeBinding(const UiBinding& b, bool value) {
  GameObject* g = b.target.Get();
  if (!g) {
    Log::Error("[UI] The target of \"" + b.method + "\" is gone");
    return false;
  }
  for (const auto& c : g->Components()) {
    // A given type name must match exactly; with none, the first component that has the method is
    // called, and no other.
    if (!b.typeName.empty() && c->TypeName() != b.typeName) continue;
    if (const UiMethods::Fn* fn = UiMethods::Find(c->TypeName(), b.method)) {
      (*fn)(*c, value);
      return true;
    }
  }
  Log::Error("[UI] " + g->Path() + " has no component with the method \"" + b.method + "\"");
  return false;
}

bool FieldTraits<UiBinding>::Read(const JsonView& v, UiBinding& out, FieldContext& ctx) {
  if (!v.IsObject()) return ctx.Fail(v.Path(), "expected {\"target\": path, \"method\": \"Type.Method\"}");
  JsonView target = v.Get("target"), method = v.Get("method");
  if (!method.IsString() || method.AsString().empty()) return ctx.Fail(method.Path(), "expected a method name");
  std::string m = method.AsString();
  // This proves only that some type has the method. Whether the target has a component with it
  // shows when the binding is invoked.
  if (!UiMethods::Exists(m)) return ctx.Fail(method.Path(), "unknown method \"" + m + "\"");
  if (size_t dot = m.find('.'); dot != std::string::npos) {
    out.typeName = m.substr(0, dot);
    out.method = m.substr(dot + 1);
  } else {
    out.typeName.clear();
    out.method = m;
  }
  if (!target.IsString()) return ctx.Fail(target.Path(), "expected the path of the target object");
  return FieldTraits<Ref<GameObject>>::Read(target, out.target, ctx);
}

}  // namespace mb
