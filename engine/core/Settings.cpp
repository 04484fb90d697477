/*
 * Reads typed values from one JSON object held in Impl, which keeps the JSON library out of the
 * header. LoadFile reads the whole file and hands its text to LoadText, which replaces the held
 * object. The getters look up a top-level key and return the caller's fallback when it is missing
 * or has another JSON type.
 */
#include "engine/core/Settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace mb {

struct Settings::Impl {
  nlohmann::json doc = nlohmann::json::object();
};

Settings::Settings() : _impl(std::make_unique<Impl>()) {}
Settings::~Settings() = default;
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;

bool Settings::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Unable to open " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (!LoadText(ss.str(), error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Settings::LoadText(const std::string& text, std::string& error) {
  // With exceptions off, bad text comes back as a discarded value. The document is replaced only
  // after both checks, so a failed load keeps the earlier values.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  _impl->doc = std::move(j);
  return true;
}

bool Settings::Has(const std::string& key) const { return _impl->doc.contains(key); }

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
  auto it = _impl->doc.find(key);
  return it != _impl->doc.end() && it->is_string() ? it->get<std::string>() : fallback;
}

long long Settings::GetInt(const std::string& key, long long fallback) const {
  auto it = _impl->doc.find(key);
  // Nothing is converted: 7 is read, but 7.0 or a quoted 7 gives the fallback.
  return it != _impl->doc.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto it = _impl->doc.find(key);
  return it != _impl->doc.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string Settings::GetJson(const std::string& key) const {
  auto it = _impl->doc.find(key);
  return it != _impl->doc.end() ? it->dump() : std::string();
}

}  // namespace mb
