/*
 * Implements the view on top of nlohmann::json, which the header hides behind a void pointer. Type
 * tests guard the As... readers, so a missing or mismatched value gives zero, false or empty text
 * instead of an exception. At, Get and ValueAt go through Child, which extends the JSON pointer
 * path only for tracked views.
 */
#include "engine/core/Json.h"

#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

namespace mb {

namespace {
const nlohmann::json* J(const void* p) { return static_cast<const nlohmann::json*>(p); }
// JSON pointer escaping: "a/b" becomes "a~1b", and "~" becomes "~0" so that a literal "~1" in a
// key stays distinct from a slash.
std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}
}  // namespace

bool JsonView::IsNull() const { return !_value || J(_value)->is_null(); }
bool JsonView::IsNumber() const { return _value && J(_value)->is_number(); }
bool JsonView::IsInteger() const {
  if (!_value) return false;
  const auto& j = *J(_value);
  // Tested before the signed case because is_number_integer is true for unsigned values too, and
  // one above LLONG_MAX would not fit the result of AsInteger.
  if (j.is_number_unsigned()) return j.get<unsigned long long>() <= static_cast<unsigned long long>(LLONG_MAX);
  if (j.is_number_integer()) return true;
  if (j.is_number_float()) {
    // Whole numbers written with a fraction or exponent ("2.0", "1e3") count, within long long.
    double d = j.get<double>();
    // The limits lie just inside the long long range (about 9.223e18), so the cast in AsInteger is
    // well defined. NaN and infinities fail the comparisons.
    return d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d);
  }
  return false;
}
bool JsonView::IsBool() const { return _value && J(_value)->is_boolean(); }
bool JsonView::IsString() const { return _value && J(_value)->is_string(); }
bool JsonView::IsArray() const { return _value && J(_value)->is_array(); }
bool JsonView::IsObject() const { return _value && J(_value)->is_object(); }
double JsonView::AsNumber() const { return IsNumber() ? J(_value)->get<double>() : 0.0; }
long long JsonView::AsInteger() const {
  if (!IsInteger()) return 0;
  const auto& j = *J(_value);
  // A whole float such as 1e3 takes the second branch and gives 1000.
  return j.is_number_integer() ? j.get<long long>() : static_cast<long long>(j.get<double>());
}
bool JsonView::AsBool() const { return IsBool() && J(_value)->get<bool>(); }
std::string JsonView::AsString() const { return IsString() ? J(_value)->get<std::string>() : std::string(); }
size_t JsonView::Size() const { return (IsArray() || IsObject()) ? J(_value)->size() : 0; }

bool JsonView::NumbersInto(double* out, size_t n) const {
  if (!IsArray() || J(_value)->size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto& e = (*J(_value))[i];
    if (!e.is_number()) return false;
    out[i] = e.get<double>();
  }
  return true;
}

JsonView JsonView::At(size_t index) const {
  if (!IsArray() || index >= J(_value)->size()) return {};
  return Child(&(*J(_value))[index], index);
}

JsonView JsonView::Get(std::string_view key) const {
  if (!IsObject()) return {};
  const auto& j = *J(_value);
  auto it = j.find(key);
  // A missing key still yields a view with its path, so an error can name the absent member.
  return Child(it == j.end() ? nullptr : &*it, key);
}

// Needs an object and an index below Size(), which is not checked here; ForEachMember supplies the
// bound.
std::string JsonView::KeyAt(size_t index) const {
  auto it = J(_value)->begin();
  std::advance(it, static_cast<long>(index));
  return it.key();
}

JsonView JsonView::ValueAt(size_t index) const {
  auto it = J(_value)->begin();
  std::advance(it, static_cast<long>(index));
  return Child(&*it, std::string_view(it.key()));
}

JsonView JsonView::Child(const void* value, std::string_view key) const {
  // The untracked flag is handed on, so a whole descent builds no path text.
  if (!_tracked) {
    JsonView v;
    v._value = value;
    v._tracked = false;
    return v;
  }
  // Under "/a", the key "b/c" gives "/a/b~1c".
  return JsonView(value, _path + "/" + Escape(key));
}

JsonView JsonView::Child(const void* value, size_t index) const {
  if (!_tracked) {
    JsonView v;
    v._value = value;
    v._tracked = false;
    return v;
  }
  return JsonView(value, _path + "/" + std::to_string(index));
}

std::string JsonView::Dump() const { return _value ? J(_value)->dump() : "null"; }

}  // namespace mb
