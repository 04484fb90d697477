// A read-only view of a JSON value, so that component field readers do not need the JSON library's
// heavy header. Views are only valid while the document they point into lives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mb {

class JsonView {
 public:
  JsonView() = default;
  // `value` is a `const nlohmann::json*`; `path` is its JSON pointer (for error messages).
  JsonView(const void* value, std::string path) : _value(value), _path(std::move(path)) {}

  bool IsNull() const;
  bool IsNumber() const;
  bool IsInteger() const;
  bool IsBool() const;
  bool IsString() const;
  bool IsArray() const;
  bool IsObject() const;
  double AsNumber() const;  // 0 unless IsNumber
  long long AsInteger() const;
  bool AsBool() const;
  std::string AsString() const;
  size_t Size() const;  // elements of an array, members of an object
  // An array of exactly `n` numbers copied into `out`, without building a view (or its path) per
  // element; false (out unspecified) otherwise.
  bool NumbersInto(double* out, size_t n) const;
  JsonView At(size_t index) const;
  // Member by key; an IsNull() view with Exists() false when missing.
  JsonView Get(std::string_view key) const;
  bool Exists() const { return _value != nullptr; }
  // Calls fn(key, value) for every member of an object, in document order.
  template <class Fn>
  void ForEachMember(Fn&& fn) const {
    for (size_t i = 0, n = Size(); i < n; ++i) fn(KeyAt(i), ValueAt(i));
  }
  // Empty for an untracked view.
  const std::string& Path() const { return _path; }
  // The same value without a path, and so are the views taken from it: reading through it builds no
  // path text. For readers whose errors are reported again by a tracked read (a prefab template's
  // replay: a refusal there falls back to the JSON loader, which names the path).
  JsonView Untracked() const {
    JsonView v;
    v._value = _value;
    v._tracked = false;
    return v;
  }
  const void* Raw() const { return _value; }
  std::string Dump() const;

 private:
  std::string KeyAt(size_t index) const;
  JsonView ValueAt(size_t index) const;
  JsonView Child(const void* value, std::string_view key) const;
  JsonView Child(const void* value, size_t index) const;
  const void* _value = nullptr;
  std::string _path;
  bool _tracked = true;
};

}  // namespace mb
