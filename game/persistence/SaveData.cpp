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
#include "game/persistence/SessionStores.h"
#include "game/platform/AtomicFile.h"

namespace mallowby {

namespace {

constexpr size_t kMaxFileBytes = 16u << 20;  // a save file is a few kilobytes; anything huge is damage
constexpr int kMaxJsonDepth = 8;             // the dictionary is two flat arrays of strings
// The UTF-8 byte-order mark: EncodeSaveText puts it first, DecodeSaveText skips it when it is
// there.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

void CheckKey(std::string_view key) {
  if (key.empty()) throw std::invalid_argument("invalid key!!");
}

// Deepest bracket nesting outside strings; stops counting once past `limit`.
int JsonDepth(std::string_view s, int limit) {
  // This runs on text that has not been parsed yet, so it assumes nothing about its form. With a
  // limit of 8 the ninth open bracket ends the scan and 9 is returned.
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
      // Stray closers can take the depth below zero and hide later openers, but the JSON parser
      // stops at the first such closer.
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

// Local time to the second. Two calls within one second give the same text, which is why
// UnreadableAsidePath adds a counter.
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

// The file's own idea of white space: what Base64 decoding skips.
std::string_view TrimFileText(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

namespace {

// The length of the well-formed UTF-8 sequence at s[i] (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF), 0 when the bytes there are not one.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c = b(0);
  auto cont = [&](size_t k) { return (b(k) & 0xC0u) == 0x80u; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return b(1) >= lo && b(1) <= hi && cont(2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return b(1) >= lo && b(1) <= hi && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

// Appends `s` as a JSON string the way the JSON library writes it compactly (named escapes for the
// usual control characters, \u00xx for the rest, UTF-8 as it is). False when `s` is not well-formed
// UTF-8: the library's replacement rules then decide the text.
bool AppendJsonString(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const size_t n = Utf8SequenceAt(s, i);
      if (n == 0) return false;
      out.append(s.data() + i, n);
      i += n;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          out.append(esc, sizeof esc);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return true;
}

}  // namespace

void AppendSaveDictionaryJson(const SaveEntries& entries, std::string& out) {
  out.clear();
  bool ok = true;
  out += "{\"keys\":[";
  for (size_t i = 0; i < entries.size() && ok; ++i) {
    if (i) out += ',';
    ok = AppendJsonString(entries[i].first, out);
  }
  out += "],\"values\":[";
  for (size_t i = 0; i < entries.size() && ok; ++i) {
    if (i) out += ',';
    ok = AppendJsonString(entries[i].second, out);
  }
  out += "]}";
  if (!ok) out = SaveDictionaryJson(entries);  // bytes that are not UTF-8: the library replaces them
}

// Position ties the two arrays together: a=1 and b=2 become {"keys":["a","b"],"values":["1","2"]}.
// No entries give two empty arrays, which DecodeSaveText reads as Ok and not as Empty.
std::string SaveDictionaryJson(const SaveEntries& entries) {
  nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
  for (const auto& [k, v] : entries) {
    keys.push_back(k);
    values.push_back(v);
  }
  nlohmann::json doc = nlohmann::json::object();
  doc["keys"] = std::move(keys);
  doc["values"] = std::move(values);
  return DumpCompact(doc);
}

namespace {

// Plain decimal: optional sign, digits with at most one point (at least one digit), optional
// exponent. What strtof accepts beyond that (hex, inf, nan) was never written by the game.
bool IsPlainDecimal(std::string_view s) {
  size_t i = 0, digits = 0;
  auto isDigit = [&](size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; isDigit(i); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; isDigit(i); ++i) ++digits;
  // "5.", ".5" and "-1.5e3" pass; "." stops here for want of a digit, and "1e" fails below because
  // an exponent needs one too.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!isDigit(i)) return false;
    while (isDigit(i)) ++i;
  }
  return i == s.size();
}

}  // namespace

// Takes the layers off from the outside in, so `reason` speaks of the first one that fails. `out`
// holds entries only when the result is Ok; every other way out leaves it empty.
SaveDecode DecodeSaveText(const Crypt& crypt, std::string_view text, SaveEntries& out, std::string& reason) {
  out.clear();
  try {
    std::string_view body = text;
    if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
    body = TrimFileText(body);
    // Tested before the key, so a blank file counts as Empty even when no key is configured.
    if (body.empty()) return SaveDecode::Empty;
    if (!crypt.IsUsable()) {
      reason = "cannot decipher: no cipher key is configured";
      return SaveDecode::Damaged;
    }
    std::string error;
    auto plain = crypt.Decrypt(body, error);
    if (!plain) {
      reason = "cannot decipher: " + error;
      return SaveDecode::Damaged;
    }
    std::string_view json(*plain);
    if (size_t zero = json.find('\0'); zero != std::string_view::npos) json = json.substr(0, zero);
    if (TrimFileText(json).empty()) return SaveDecode::Empty;
    if (JsonDepth(json, kMaxJsonDepth) > kMaxJsonDepth) {
      reason = "not a save document: nested too deep";
      return SaveDecode::Damaged;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test catches.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
      reason = "not a save document: not a JSON object";
      return SaveDecode::Damaged;
    }
    auto strings = [&](const char* name, std::vector<std::string>& into) {
      auto it = doc.find(name);
      // An absent list counts as an empty one; a list that is present must hold nothing but
      // strings.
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
      reason = "not a save document: keys and values are not lists of strings";
      return SaveDecode::Damaged;
    }
    // A key or value without a partner is dropped: three keys and two values give two entries.
    size_t n = std::min(keys.size(), values.size());
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < n; ++i) {
      // `_index` can hold one position per key, so a second entry under the same key could not be
      // reached. `seen` keeps its own copy of the key, which lets the line below move the original
      // away.
      if (!seen.emplace(keys[i], i).second) {
        reason = "not a save document: the key \"" + keys[i] + "\" is repeated";
        out.clear();
        return SaveDecode::Damaged;
      }
      out.emplace_back(std::move(keys[i]), std::move(values[i]));
    }
    return SaveDecode::Ok;
  } catch (const std::exception& e) {
    out.clear();
    reason = std::string("cannot decode: ") + e.what();
    return SaveDecode::Damaged;
  }
}

std::optional<std::string> EncodeSaveText(const Crypt& crypt, const SaveEntries& entries, std::string& error) {
  if (!crypt.IsUsable()) {
    error = "no cipher key is configured";
    return std::nullopt;
  }
  try {
    std::string json;
    AppendSaveDictionaryJson(entries, json);
    auto cipher = crypt.Encrypt(json, error);
    if (!cipher) return std::nullopt;
    std::string content;
    content.reserve(kBom.size() + cipher->size() + 1);
    content.append(kBom).append(*cipher).append("\n");
    return content;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

SaveDataBase::SaveDataBase(std::string path, std::string fileName, Crypt crypt)
    : _path(std::move(path)), _fileName(std::move(fileName)), _crypt(std::move(crypt)) {
  const std::string file = FullPath();
  _filePaths = AtomicFilePaths(file, file + ".bak");
  // The cipher library sets itself up at its first use (thousands of allocations, about a
  // millisecond): here, at start-up, rather than in the frame that saves the first run.
  if (_crypt.IsUsable()) {
    std::string ignored;
    (void)_crypt.Encrypt(std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), ignored);
  }
  Load();
}

void SaveDataBase::ReserveBuffers(size_t fileBytes) {
  // Room for the store to grow by half before a save has to enlarge a buffer; the file's Base64 is
  // 4/3 of the enciphered text.
  // A new player's store is empty: room for the level list and the rest of a first save up front.
  const size_t file = std::max<size_t>(fileBytes, 8192) * 3 / 2;
  if (_fileBuffer.capacity() < file) _fileBuffer.reserve(file);
  if (_jsonBuffer.capacity() < file) _jsonBuffer.reserve(file);
  _crypt.Reserve(file);
  // Keys a first run stores for the first time take no new room in the entries or the index.
  _entries.reserve(_entries.size() + 32);
  _index.reserve(_entries.size() + 32);
}

SaveDataBase::~SaveDataBase() {
  // The result is not needed: Save logs its own failure, and the store is gone afterwards either
  // way.
  if (_dirty) Save();
}

// The index is searched by std::string, so the key is copied into one shared buffer. The returned
// reference holds good until the next call. Const reads write this buffer too, so reads from two
// threads must not overlap.
const std::string& SaveDataBase::KeyText(std::string_view key) const {
  _keyScratch.assign(key.data(), key.size());  // reused: reads by key allocate nothing once warm
  return _keyScratch;
}

// The pointer leads into `_entries` and is valid only until the store next changes; the getters
// copy or parse the text before they return.
const std::string* SaveDataBase::Find(std::string_view key) const {
  auto it = _index.find(KeyText(key));
  return it == _index.end() ? nullptr : &_entries[it->second].second;
}

// Overwriting keeps a key's place in the order. Storing the value that is already there returns
// early and leaves `_dirty` alone, so it causes no write at destruction.
void SaveDataBase::Put(std::string_view key, std::string value) {
  auto it = _index.find(KeyText(key));
  if (it != _index.end()) {
    if (_entries[it->second].second == value) return;
    _entries[it->second].second = std::move(value);
  } else {
    // The new position is the size before the append, so the index comes first: with three entries
    // stored, the new key gets position 3.
    _index.emplace(std::string(key), _entries.size());
    _entries.emplace_back(std::string(key), std::move(value));
  }
  _dirty = true;
}

void SaveDataBase::PrepareKey(std::string_view key, size_t valueBytes) {
  if (_index.find(KeyText(key)) != _index.end()) return;
  for (PreparedKey& p : _prepared)
    if (p.key == key) {
      p.value.reserve(valueBytes);
      return;
    }
  std::unordered_map<std::string, size_t> maker;
  PreparedKey p;
  p.node = maker.extract(maker.emplace(std::string(key), 0).first);
  p.key.assign(key.data(), key.size());
  p.value.reserve(valueBytes);
  _prepared.push_back(std::move(p));
}

bool SaveDataBase::PutPrepared(std::string_view key, std::string_view value) {
  for (size_t i = 0; i < _prepared.size(); ++i) {
    PreparedKey& p = _prepared[i];
    if (p.key != key) continue;
    p.value.assign(value.data(), value.size());
    p.node.mapped() = _entries.size();
    _index.insert(std::move(p.node));
    _entries.emplace_back(std::move(p.key), std::move(p.value));
    _prepared.erase(_prepared.begin() + static_cast<std::ptrdiff_t>(i));
    _dirty = true;
    return true;
  }
  return false;
}

void SaveDataBase::PutText(std::string_view key, std::string_view value) {
  auto it = _index.find(KeyText(key));
  if (it == _index.end()) {
    if (!PutPrepared(key, value)) Put(key, std::string(value));
    return;
  }
  std::string& stored = _entries[it->second].second;
  if (stored == value) return;
  // Grown with room to spare, so a value that lengthens a little from save to save is copied in place.
  if (stored.capacity() < value.size()) stored.reserve(value.size() + value.size() / 2);
  stored.assign(value.data(), value.size());
  _dirty = true;
}

void SaveDataBase::SetInt(std::string_view key, int value) {
  CheckKey(key);
  Put(key, std::to_string(value));
}

std::optional<int> ParseStoredInt(std::string_view text) {
  std::string_view s = Trim(text);
  // from_chars accepts a leading minus but no plus, so the plus is taken off by hand.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be used up and fit an int: " +7 " gives 7, while "12.5", "12abc" and
  // "3000000000" give none.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return out;
}

int SaveDataBase::GetInt(std::string_view key, int defaultValue) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return defaultValue;
  return ParseStoredInt(*v).value_or(0);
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
  // strtof sets errno on a range error but does not reset it on success, so an old ERANGE would
  // spoil the test below.
  errno = 0;
  float f = std::strtof(s.c_str(), &end);
  // Text that is no number, or one too large such as "1e99", reads as 0. "inf" and "0x10" get past
  // this test because strtof accepts them; the next one gives them the default.
  if (end != s.c_str() + s.size() || errno == ERANGE) return 0;
  if (!IsPlainDecimal(s)) {
    mb::Log::Warning("[SaveData] \"" + std::string(key) + "\" holds \"" + s +
                     "\", not a plain decimal number; using the default");
    return defaultValue;
  }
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

void SaveDataBase::AssignJsonString(std::string_view key, std::string_view json) {
  CheckKey(key);
  PutText(key, json);
}

std::optional<std::string> SaveDataBase::GetJsonString(std::string_view key) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return std::nullopt;
  return *v;
}

void SaveDataBase::SetStringList(std::string_view key, const std::vector<std::string>& list) {
  CheckKey(key);
  // The double braces build an object with the single member "target", the shape GetStringList
  // asks for.
  Put(key, DumpCompact(nlohmann::json{{"target", list}}));
}

std::vector<std::string> SaveDataBase::GetStringList(std::string_view key,
                                                     std::vector<std::string> defaultValue) const {
  CheckKey(key);
  const std::string* v = Find(key);
  if (!v) return defaultValue;
  auto j = nlohmann::json::parse(*v, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("target") || !j["target"].is_array()) {
    mb::Log::Warning("[SaveData] \"" + std::string(key) + "\" does not hold a list; using the default");
    return defaultValue;
  }
  // Elements that are not strings are left out: ["a",1,"b"] gives a and b. A stored empty list
  // comes back empty and not as the default.
  std::vector<std::string> out;
  for (const auto& e : j["target"])
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

// An empty key is answered with false here, where the getters throw.
bool SaveDataBase::ContainsKey(std::string_view key) const { return !key.empty() && Find(key) != nullptr; }

void SaveDataBase::Remove(std::string_view key) {
  CheckKey(key);
  auto it = _index.find(KeyText(key));
  if (it == _index.end()) return;
  _entries.erase(_entries.begin() + static_cast<long>(it->second));
  // Erasing moves each later entry down by one, so the positions are rebuilt: with a, b, c stored,
  // removing a takes b from 1 to 0 and c from 2 to 1.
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
  // Clearing an empty store changes nothing and needs no write. Otherwise the next Save, or the
  // destructor, writes an empty dictionary over the file.
  if (!_entries.empty()) _dirty = true;
  _entries.clear();
  _index.clear();
}

std::string SaveDataBase::GetDictionaryJsonString() const { return SaveDictionaryJson(_entries); }

namespace {

// Reads and decodes the save file at `path`. `reason` says why unless the result is Good.
enum class Found { Missing, Unreadable, Empty, Damaged, Good };
// Joins the outcomes of reading and decoding into the one value Load decides by.
Found ReadSave(const Crypt& crypt, const std::string& path, SaveEntries& out, std::string& reason) {
  out.clear();
  std::string text;
  switch (ReadWholeFile(path, kMaxFileBytes, text, reason)) {
    case ReadStatus::Missing:
      return Found::Missing;
    case ReadStatus::Failed:
      return Found::Unreadable;
    // An oversized file counts as damage and not as unreadable, so Load may move it aside and Save
    // may write a new one.
    case ReadStatus::TooLarge:
      return Found::Damaged;
    case ReadStatus::Ok:
      break;
  }
  switch (DecodeSaveText(crypt, text, out, reason)) {
    case SaveDecode::Ok:
      return Found::Good;
    case SaveDecode::Empty:
      // DecodeSaveText gives no reason for Empty, and Load may log one.
      reason = "it holds nothing";
      return Found::Empty;
    case SaveDecode::Damaged:
      break;
  }
  return Found::Damaged;
}

}  // namespace

std::string UnreadableAsidePath(const std::string& file) {
  std::string base = file + ".unreadable-" + Timestamp();
  std::string candidate = base;
  std::error_code ec;
  // Tries the plain name, then "-2", "-3" and so on. A rename can replace an existing file, so the
  // name must be free; the link itself is looked at, so a dangling link also counts as taken.
  for (int n = 2; std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found; ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Expects an empty store and keys without repeats, as Load and DecodeSaveText provide. The key is
// copied into the index before it is moved into the entry; the other order would index an emptied
// string. `_dirty` is left to Load.
void SaveDataBase::Adopt(SaveEntries entries) {
  for (auto& [k, v] : entries) {
    _index.emplace(k, _entries.size());
    _entries.emplace_back(std::move(k), std::move(v));
  }
}

void SaveDataBase::Load() {
  // However Load ends, the save's buffers get room for what it loaded.
  struct Reserve {
    SaveDataBase& store;
    ~Reserve() {
      size_t bytes = 0;
      for (const auto& [k, v] : store._entries) bytes += k.size() + v.size() + 8;
      store.ReserveBuffers(bytes * 4 / 3 + 64);
    }
  } reserve{*this};
  _entries.clear();
  _index.clear();
  _dirty = false;
  _fileState = FileState::Missing;
  const std::string file = FullPath();
  const std::string backupFile = file + ".bak";
  SaveEntries entries, backup;
  std::string reason, backupReason;
  Found main = ReadSave(_crypt, file, entries, reason);
  if (main == Found::Missing) {
    mb::Log::Info("no Data");
    // A backup without its file: an earlier session kept a damaged file aside and ended before it
    // saved again. Its progress is still the newest there is.
    if (ReadSave(_crypt, backupFile, backup, backupReason) == Found::Good) {
      mb::Log::Warning("[SaveData] " + file + " is missing; loaded the backup");
      Adopt(std::move(backup));
      _dirty = true;
    }
    return;
  }
  mb::Log::Info("LocalData");
  if (main == Found::Good) {
    _fileState = FileState::Good;
    Adopt(std::move(entries));
    return;
  }

  Found fallback = ReadSave(_crypt, backupFile, backup, backupReason);
  bool fromBackup = fallback == Found::Good;
  std::string outcome = "loaded the backup";
  if (!fromBackup) {
    backup.clear();
    outcome = fallback == Found::Missing ? "starting empty"
                                         : "the backup cannot be used either (" + backupReason + "); starting empty";
  }
  if (main == Found::Unreadable) {
    // Not damage: a newer file the game cannot read right now (permissions, an I/O error, something
    // that is not a file). It stays where it is and is never saved over.
    _fileState = FileState::Unreadable;
    mb::Log::Error("[SaveData] " + file + " cannot be read (" + reason + "); left as it is and not saved over; " +
                   outcome + " for this session");
    Adopt(std::move(backup));
    return;
  }
  if (main == Found::Empty && !fromBackup) {
    _fileState = FileState::NotASave;
    mb::Log::Info("[SaveData] " + file + " holds nothing; starting empty");
    return;
  }
  // Damage (a file that held nothing beside a good backup is damage too). Keep it for a support
  // look, then go on from the previous good file.
  std::string aside = UnreadableAsidePath(file);
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  _fileState = ec ? FileState::NotASave : FileState::Missing;
  mb::Log::Error("[SaveData] " + file + " cannot be decoded (" + reason + "); kept as " +
                 (ec ? "it is (it could not be moved: " + ec.message() + ")" : aside) + "; " + outcome);
  Adopt(std::move(backup));
  // The store differs from the file on disk now: the next Save writes it.
  _dirty = true;
}

bool SaveDataBase::Save() {
  const std::string& file = _filePaths.path;
  auto fail = [&](const std::string& why) {
    mb::Log::Error("[SaveData] Unable to save " + file + ": " + why);
    return false;
  };
  if (_path.empty()) return fail("no data directory");
  if (_fileState == FileState::Unreadable)
    return fail("the file could not be read when it was loaded, and a newer save may be in it; it is left untouched");
  std::string error, warning;
  if (!_crypt.IsUsable()) return fail("no cipher key is configured");
  // As EncodeSaveText writes it, in the buffers kept from the last save.
  try {
    AppendSaveDictionaryJson(_entries, _jsonBuffer);
    _fileBuffer.assign(kBom);
    if (!_crypt.EncryptAppend(_jsonBuffer, _fileBuffer, error)) return fail(error);
    _fileBuffer.append("\n");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // Only a file that decoded as a save may take the backup's place.
  if (!WriteFileAtomically(_filePaths, _fileBuffer, _fileState == FileState::Good, error, &warning)) return fail(error);
  _fileState = FileState::Good;
  _dirty = false;
  if (!warning.empty()) mb::Log::Warning("[SaveData] Saved " + file + ", but " + warning);
  return true;
}

// ---------------------------------------------------------------- facade

// The store of the current game session (see SessionStores.h for the one used without a session).
SaveDataBase& SaveData::Savedatabase() { return SessionStores::Active().Save(); }

}  // namespace mallowby
