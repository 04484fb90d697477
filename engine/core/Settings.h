// A settings file: one JSON object of named values (the build settings: names, version, cipher key,
// unit ids, addresses). Values are read by key with a default at the call site.
#pragma once

#include <memory>
#include <string>

namespace mb {

class Settings {
 public:
  Settings();
  ~Settings();
  Settings(Settings&&) noexcept;
  Settings& operator=(Settings&&) noexcept;

  // False and `error` when the file is missing, unreadable or not a JSON object.
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(const std::string& text, std::string& error);

  bool Has(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  long long GetInt(const std::string& key, long long fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  // The value as JSON text ("" when missing).
  std::string GetJson(const std::string& key) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace mb
