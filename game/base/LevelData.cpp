// Level records: merge and JSON form.
#include "game/base/LevelData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "game/base/FloatText.h"

namespace mallowby {

// Folds a finished run into a stored level record, pulls out-of-range values back into bounds, and
// turns record lists into save text and back. Writing goes through WriteListJson, which ListToJson
// wraps with a fresh string. Reading goes through ListFromJson, which checks types but not game
// ranges, so a stored star of 7 stays 7 until ClampToBounds is called on that record.
void LevelData::Merge(const LevelData& run) {
  if (run.isCleared) isCleared = true;
  star = std::max(star, run.star);
  // std::max keeps its first argument when the comparison is false, so a NaN mileage from the run
  // leaves the stored one as it was.
  mileage = std::max(mileage, run.mileage);
  coin = std::max(coin, run.coin);
}

std::string LevelData::ClampToBounds() {
  std::string changes;
  auto note = [&changes](const char* field, const std::string& from, const std::string& to) {
    changes += (changes.empty() ? "" : ", ") + std::string(field) + " " + from + " -> " + to;
  };
  if (star < 0 || star > kMaxStars) {
    const int to = std::clamp(star, 0, kMaxStars);
    note("star", std::to_string(star), std::to_string(to));
    star = to;
  }
  // The finite test is needed beside the sign test: NaN < 0 is false, and positive infinity would
  // pass too.
  if (!std::isfinite(mileage) || mileage < 0) {
    note("mileage", std::isfinite(mileage) ? FormatStoredFloat(mileage) : "not finite", "0");
    mileage = 0;
  }
  if (coin < 0) {
    note("coin", std::to_string(coin), "0");
    coin = 0;
  }
  return changes;
}

std::string LevelData::ListToJson(const std::vector<LevelData>& list) {
  std::string out;
  WriteListJson(list, out);
  return out;
}

namespace {
void AppendInt(std::string& out, long long v) {
  // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
  // room.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}
}  // namespace

void LevelData::WriteListJson(const std::vector<LevelData>& list, std::string& out) {
  // The compact text the JSON library writes for {"target":[{...}, ...]}, keys in this order.
  out.assign("{\"target\":[");
  for (size_t i = 0; i < list.size(); ++i) {
    const LevelData& d = list[i];
    out.append(i == 0 ? "{\"index\":" : ",{\"index\":");
    AppendInt(out, d.index);
    out.append(d.isCleared ? ",\"isCleared\":true,\"star\":" : ",\"isCleared\":false,\"star\":");
    AppendInt(out, d.star);
    out.append(",\"mileage\":");
    // Through the stored float text, so that 12.5f is written 12.5 and 0.1f is written 0.1; the number
    // as the JSON library writes a double (shortest round trip, "100.0", "null" when not finite).
    const double mileage = std::strtod(FormatStoredFloat(d.mileage).c_str(), nullptr);
    if (std::isfinite(mileage)) {
      std::array<char, 64> number{};
      char* end = nlohmann::detail::to_chars(number.data(), number.data() + number.size(), mileage);
      out.append(number.data(), end);
    } else {
      // ListFromJson does not accept null as a number, so this mileage reads back as 0.
      out.append("null");
    }
    out.append(",\"coin\":");
    AppendInt(out, d.coin);
    out.push_back('}');
  }
  out.append("]}");
}

namespace {
int IntOr(const nlohmann::json& j, const char* key, int fallback) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return fallback;
  long long v = it->get<long long>();
  // 3000000000 fits long long but not int, so it gives the fallback instead of a wrapped value.
  return v < INT_MIN || v > INT_MAX ? fallback : static_cast<int>(v);
}
}  // namespace

bool LevelData::ListFromJson(const std::string& text, std::vector<LevelData>& out, std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, tested next.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  auto it = doc.find("target");
  if (it == doc.end() || !it->is_array()) {
    error = "no \"target\" array";
    return false;
  }
  // Cleared only after both checks, so rejected text leaves the caller's list untouched.
  out.clear();
  for (const auto& r : *it) {
    LevelData d;
    if (r.is_object()) {
      d.index = IntOr(r, "index", 0);
      if (auto c = r.find("isCleared"); c != r.end() && c->is_boolean()) d.isCleared = c->get<bool>();
      d.star = IntOr(r, "star", 0);
      if (auto m = r.find("mileage"); m != r.end() && m->is_number()) d.mileage = m->get<float>();
      d.coin = IntOr(r, "coin", 0);
    }
    // An entry that is not an object still adds a default record, so later levels keep their
    // positions.
    out.push_back(d);
  }
  return true;
}

}  // namespace mallowby
