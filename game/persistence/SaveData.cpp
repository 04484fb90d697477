#include "game/persistence/SaveData.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/platform/AtomicFile.h"

namespace mallowby {

namespace {

constexpr size_t kMaxFileBytes = 16u << 20;  // a save file is a few kilobytes; anything huge is damage
constexpr int kMaxJsonDepth = 8;             // the dictionary is two flat arrays of strings
constexpr std::string_view kBom = "\xEF\xBB\xBF";

void CheckKey(std::string_view key) {
  if (key.empty()) throw std::invalid_argument("invalid key!!");
}

// Deepest bracket nesting outside strings; stops counting once past `limit`.
int JsonDepth(std::string_view s, int limit) {
  int depth = 0, maxDepth = 0;
  bool inString = false, escape = false;
  for (char c : s) {
    if (inString) {
      if (escape)
        escape = false;
      else if (c == '\\')
        escape = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      maxDepth = std::max(maxDepth, ++depth);
      if (maxDepth > limit) return maxDepth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return maxDepth;
}

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

std::string DumpCompact(const nlohmann::json& j) {
  // Stored strings may hold bytes that are not UTF-8; they are replaced rather than thrown on.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string FormatStoredFloat(float value) {
  char buf[32];
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

SaveDataBase::SaveDataBase(std::string path, std::string fileName, Crypt crypt)
    : _path(std::move(path)), _fileName(std::move(fileName)), _crypt(std::move(crypt)) {
  Load();
}

SaveDataBase::~SaveDataBase() {
  if (_dirty) Save();
}

const std::string& SaveDataBase::KeyText(std::string_view key) const {
  _keyScratch.assign(key.data(), key.size());  // reused: reads by key allocate nothing once warm
  return _keyScratch;
}

const std::string* SaveDataBase::Find(std::string_view key) const {
  auto it = _index.find(KeyText(key));
  return it == _index.end() ? nullptr : &_entries[it->second].second;
}

void SaveDataBase::Put(std::string_view key, std::string value) {
  auto it = _index.find(KeyText(key));
  if (it != _index.end()) {
    if (_entries[it->second].second == value) return;
    _entries[it->second].second = std::move(value);
  } else {
    _index.emplace(std::string(key), _entries.size());
    _entries.emplace_back(std::string(key), std::move(value));
  }
  _dirty = true;
}

void SaveDataBase::SetInt(std::string_view key, int value) {
  CheckKey(key);
  Put(key, std::to_string(value));
}

int SaveDataBase::GetInt(std::string_view key, int defaultValue) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return defaultValue;
  std::string_view s = Trim(*v);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return 0;
  return out;
}

void SaveDataBase::SetFloat(std::string_view key, float value) {
  CheckKey(key);
  Put(key, FormatStoredFloat(value));
}

float SaveDataBase::GetFloat(std::string_view key, float defaultValue) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return defaultValue;
  std::string s(Trim(*v));
  if (s.empty()) return 0;
  char* end = nullptr;
  errno = 0;
  float f = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE) return 0;
  return f;
}

void SaveDataBase::SetString(std::string_view key, std::string value) {
  CheckKey(key);
  Put(key, std::move(value));
}

std::string SaveDataBase::GetString(std::string_view key, std::string defaultValue) const {
  CheckKey(key);
  const std::string* v = Find(key);
  return v ? *v : defaultValue;
}

void SaveDataBase::SetJsonString(std::string_view key, std::string json) {
  CheckKey(key);
  Put(key, std::move(json));
}

std::optional<std::string> SaveDataBase::GetJsonString(std::string_view key) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return std::nullopt;
  return *v;
}

void SaveDataBase::SetStringList(std::string_view key, const std::vector<std::string>& list) {
  CheckKey(key);
  Put(key, DumpCompact(nlohmann::json{{"target", list}}));
}

std::vector<std::string> SaveDataBase::GetStringList(std::string_view key, std::vector<std::string> defaultValue) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return defaultValue;
  auto j = nlohmann::json::parse(*v, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("target") || !j["target"].is_array()) {
    mb::Log::Warning("[SaveData] \"" + std::string(key) + "\" does not hold a list; using the default");
    return defaultValue;
  }
  std::vector<std::string> out;
  for (const auto& e : j["target"])
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

bool SaveDataBase::ContainsKey(std::string_view key) const { return !key.empty() && Find(key) != nullptr; }

void SaveDataBase::Remove(std::string_view key) {
  CheckKey(key);
  auto it = _index.find(KeyText(key));
  if (it == _index.end()) return;
  _entries.erase(_entries.begin() + static_cast<long>(it->second));
  _index.clear();
  for (size_t i = 0; i < _entries.size(); ++i) _index.emplace(_entries[i].first, i);
  _dirty = true;
}

std::vector<std::string> SaveDataBase::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(_entries.size());
  for (const auto& [k, v] : _entries) keys.push_back(k);
  return keys;
}

void SaveDataBase::Clear() {
  if (!_entries.empty()) _dirty = true;
  _entries.clear();
  _index.clear();
}

std::string SaveDataBase::GetDictionaryJsonString() const {
  nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
  for (const auto& [k, v] : _entries) {
    keys.push_back(k);
    values.push_back(v);
  }
  nlohmann::json doc = nlohmann::json::object();
  doc["keys"] = std::move(keys);
  doc["values"] = std::move(values);
  return DumpCompact(doc);
}

bool SaveDataBase::Decode(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                          std::string& reason) const {
  out.clear();
  std::string_view body = text;
  if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
  body = Trim(body);
  if (body.empty()) return true;  // an empty file is an empty store
  if (!_crypt.IsUsable()) {
    reason = "no cipher key is configured";
    return false;
  }
  auto plain = _crypt.Decrypt(body, reason);
  if (!plain) return false;
  std::string_view json(*plain);
  if (size_t zero = json.find('\0'); zero != std::string_view::npos) json = json.substr(0, zero);
  if (Trim(json).empty()) return true;
  if (JsonDepth(json, kMaxJsonDepth) > kMaxJsonDepth) {
    reason = "nested too deep";
    return false;
  }
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    reason = "not JSON";
    return false;
  }
  auto strings = [&](const char* name, std::vector<std::string>& into) {
    auto it = doc.find(name);
    if (it == doc.end()) return true;
    if (!it->is_array()) return false;
    for (const auto& e : *it) {
      if (!e.is_string()) return false;
      into.push_back(e.get<std::string>());
    }
    return true;
  };
  std::vector<std::string> keys, values;
  if (!strings("keys", keys) || !strings("values", values)) {
    reason = "keys and values are not lists of strings";
    return false;
  }
  size_t n = std::min(keys.size(), values.size());
  std::unordered_map<std::string, size_t> seen;
  for (size_t i = 0; i < n; ++i) {
    if (!seen.emplace(keys[i], i).second) {
      reason = "the key \"" + keys[i] + "\" is repeated";
      out.clear();
      return false;
    }
    out.emplace_back(std::move(keys[i]), std::move(values[i]));
  }
  return true;
}

void SaveDataBase::Load() {
  _entries.clear();
  _index.clear();
  _dirty = false;
  const std::string file = FullPath();
  std::string text, error;
  ReadStatus status = ReadWholeFile(file, kMaxFileBytes, text, error);
  if (status == ReadStatus::Missing) {
    mb::Log::Info("no Data");
    return;
  }
  mb::Log::Info("LocalData");
  std::vector<std::pair<std::string, std::string>> entries;
  std::string reason = error;
  bool ok = status == ReadStatus::Ok && Decode(text, entries, reason);
  if (!ok) {
    // Keep the damaged file for a support look, then fall back to the previous good file.
    std::string aside = file + ".unreadable-" + Timestamp();
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    std::string backupText, backupError, backupReason;
    bool fromBackup = ReadWholeFile(file + ".bak", kMaxFileBytes, backupText, backupError) == ReadStatus::Ok &&
                      Decode(backupText, entries, backupReason);
    if (!fromBackup) entries.clear();
    mb::Log::Error("[SaveData] " + file + " cannot be read (" + reason + "); kept as " +
                   (ec ? std::string("it is (it could not be moved)") : aside) +
                   (fromBackup ? "; loaded the backup" : "; starting empty"));
    // The store differs from the file on disk now: the next Save writes it.
    _dirty = true;
  }
  for (auto& [k, v] : entries) {
    _index.emplace(k, _entries.size());
    _entries.emplace_back(std::move(k), std::move(v));
  }
}

bool SaveDataBase::Save() {
  const std::string file = FullPath();
  std::string error;
  if (!_crypt.IsUsable()) {
    mb::Log::Error("[SaveData] Unable to save " + file + ": no cipher key is configured");
    return false;
  }
  auto cipher = _crypt.Encrypt(GetDictionaryJsonString(), error);
  if (!cipher) {
    mb::Log::Error("[SaveData] Unable to save " + file + ": " + error);
    return false;
  }
  std::string content;
  content.reserve(kBom.size() + cipher->size() + 1);
  content.append(kBom).append(*cipher).append("\n");
  if (_path.empty() || !WriteFileAtomically(file, content, file + ".bak", error)) {
    mb::Log::Error("[SaveData] Unable to save " + file + ": " + (_path.empty() ? "no data directory" : error));
    return false;
  }
  _dirty = false;
  return true;
}

// ---------------------------------------------------------------- facade

namespace {
struct FacadeState {
  std::optional<SaveDataConfig> config;
  std::unique_ptr<SaveDataBase> store;
};
FacadeState& Facade() {
  static FacadeState state;
  return state;
}
}  // namespace

void SaveData::Configure(SaveDataConfig config) {
  Reset(true);
  Facade().config = std::move(config);
}

void SaveData::Reset(bool save) {
  auto& f = Facade();
  if (f.store && save && f.store->Dirty()) f.store->Save();
  if (f.store && !save) f.store->MarkClean();
  f.store.reset();
}

bool SaveData::IsConfigured() { return Facade().config.has_value(); }

SaveDataBase& SaveData::Savedatabase() {
  auto& f = Facade();
  if (!f.store) {
    if (!f.config) {
      mb::Log::Error("[SaveData] Used before the data directory was configured; values stay in memory");
      f.config = SaveDataConfig{};
    }
    const SaveDataConfig& c = *f.config;
    std::string dir = c.directory;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    f.store = std::make_unique<SaveDataBase>(dir, c.company + "." + c.product + ".savedata.json",
                                             Crypt(c.cipherKey, c.cipherIv));
  }
  return *f.store;
}

}  // namespace mallowby
