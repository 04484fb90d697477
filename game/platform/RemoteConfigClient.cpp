#include "game/platform/RemoteConfigClient.h"

#include <curl/curl.h>

#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/platform/AtomicFile.h"

namespace mallowby {

struct RemoteConfigClient::Values {
  nlohmann::json doc = nlohmann::json::object();
  mutable std::mutex warnedMutex;
  mutable std::set<std::string> warned;  // keys whose wrong type was already logged
};

namespace {

std::once_flag gCurlInit;

int Depth(const nlohmann::json& j, int depth, int limit) {
  if (depth > limit) return depth;
  int d = depth;
  if (j.is_structured())
    for (const auto& v : j) d = std::max(d, Depth(v, depth + 1, limit));
  return d;
}

// Bracket depth of raw text outside strings, so that absurd nesting is refused before parsing.
int TextDepth(const std::string& s, int limit) {
  int depth = 0, maxDepth = 0;
  bool inString = false, escape = false;
  for (char c : s) {
    if (inString) {
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      maxDepth = std::max(maxDepth, ++depth);
      if (maxDepth > limit) return maxDepth;
    } else if (c == ']' || c == '}') --depth;
  }
  return maxDepth;
}

struct Download {
  std::string body;
  size_t cap = 0;
  bool overflow = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
  if (d->body.size() + n > d->cap) {
    d->overflow = true;
    return 0;  // aborts the transfer
  }
  d->body.append(data, n);
  return n;
}

bool IsHttp(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

bool FetchHttp(const RemoteConfigOptions& o, std::string& body, std::string& error) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "no HTTP client";
    return false;
  }
  std::string url = o.source;
  if (!o.environmentId.empty()) {
    char* env = curl_easy_escape(curl, o.environmentId.c_str(), static_cast<int>(o.environmentId.size()));
    url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("environment=") + (env ? env : "");
    curl_free(env);
  }
  Download d;
  d.cap = o.maxBytes;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mallowby");
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (d.overflow) {
    error = "the document is larger than " + std::to_string(o.maxBytes) + " bytes";
    return false;
  }
  if (rc != CURLE_OK) {
    error = curl_easy_strerror(rc);
    return false;
  }
  if (status != 200) {
    error = "HTTP status " + std::to_string(status);
    return false;
  }
  body = std::move(d.body);
  return true;
}

}  // namespace

RemoteConfigClient::RemoteConfigClient() : _values(std::make_shared<Values>()) {
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

RemoteConfigClient::~RemoteConfigClient() {
  if (_worker.joinable()) _worker.join();
}

bool RemoteConfigClient::Validate(const std::string& text, size_t maxBytes, int maxDepth, std::string& error) {
  if (text.size() > maxBytes) {
    error = "the document is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  if (TextDepth(text, maxDepth) > maxDepth) {
    error = "the document is nested deeper than " + std::to_string(maxDepth);
    return false;
  }
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "the document is not JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "the document is not a JSON object";
    return false;
  }
  if (Depth(j, 0, maxDepth) > maxDepth) {
    error = "the document is nested too deep";
    return false;
  }
  return true;
}

void RemoteConfigClient::Fetch(RemoteConfigOptions options, std::function<void(ConfigOrigin)> onComplete) {
  if (_started) {
    mb::Log::Warning("[RemoteConfig] One fetch per process; ignoring the second");
    return;
  }
  _started = true;
  _onComplete = std::move(onComplete);
  _worker = std::thread([this, options = std::move(options)]() mutable { Run(std::move(options)); });
}

void RemoteConfigClient::Run(RemoteConfigOptions o) {
  std::string body, error;
  bool fetched = false;
  if (o.source.empty()) {
    error = "no address is set";
  } else if (IsHttp(o.source)) {
    fetched = FetchHttp(o, body, error);
  } else {
    std::string path = o.source.rfind("file://", 0) == 0 ? o.source.substr(7) : o.source;
    ReadStatus st = ReadWholeFile(path, o.maxBytes, body, error);
    fetched = st == ReadStatus::Ok;
    if (st == ReadStatus::Missing) error = path + " does not exist";
  }
  if (fetched && !Validate(body, o.maxBytes, o.maxDepth, error)) fetched = false;

  ConfigOrigin origin = ConfigOrigin::Default;
  std::string text;
  if (fetched) {
    origin = ConfigOrigin::Remote;
    text = body;
    std::string cacheError;
    if (!o.cacheFile.empty() && !WriteFileAtomically(o.cacheFile, body, {}, cacheError))
      mb::Log::Warning("[RemoteConfig] Unable to cache the settings: " + cacheError);
  } else {
    if (!o.source.empty()) mb::Log::Warning("[RemoteConfig] Fetch failed: " + error);
    std::string cached, cacheError;
    if (!o.cacheFile.empty() && ReadWholeFile(o.cacheFile, o.maxBytes, cached, cacheError) == ReadStatus::Ok) {
      if (Validate(cached, o.maxBytes, o.maxDepth, cacheError)) {
        origin = ConfigOrigin::Cached;
        text = cached;
      } else {
        mb::Log::Warning("[RemoteConfig] Ignoring the cached settings: " + cacheError);
      }
    }
  }
  if (!text.empty()) {
    auto v = std::make_shared<Values>();
    v->doc = nlohmann::json::parse(text, nullptr, false);
    std::lock_guard lock(_mutex);
    _values = std::move(v);
  }
  {
    std::lock_guard lock(_mutex);
    _origin = origin;
  }
  _finished = true;
}

void RemoteConfigClient::Poll(bool wait) {
  if (_delivered || !_started) return;
  if (!_finished && !wait) return;
  if (_worker.joinable()) _worker.join();
  _delivered = true;
  if (_onComplete) _onComplete(_origin);
}

std::shared_ptr<const RemoteConfigClient::Values> RemoteConfigClient::Snapshot() const {
  std::lock_guard lock(_mutex);
  return _values;
}

bool RemoteConfigClient::SetDocumentForTesting(const std::string& json, std::string& error) {
  if (!Validate(json, std::numeric_limits<size_t>::max(), 64, error)) return false;
  auto v = std::make_shared<Values>();
  v->doc = nlohmann::json::parse(json);
  std::lock_guard lock(_mutex);
  _values = std::move(v);
  return true;
}

bool RemoteConfigClient::Has(const std::string& key) const { return Snapshot()->doc.contains(key); }

namespace {
// A typed read: the default when the key is missing, and also when it holds another type (logged once
// per key).
template <class T, class ValuesPtr, class Check, class Convert>
T ReadTyped(const ValuesPtr& v, const std::string& key, T defaultValue, const char* wanted, Check check,
            Convert convert) {
  auto it = v->doc.find(key);
  if (it == v->doc.end()) return defaultValue;
  if (check(*it)) return convert(*it);
  std::lock_guard lock(v->warnedMutex);
  if (v->warned.insert(key).second)
    mb::Log::Warning("[RemoteConfig] \"" + key + "\" is not " + wanted + "; using the default");
  return defaultValue;
}
using Json = nlohmann::json;
}  // namespace

int RemoteConfigClient::GetInt(const std::string& key, int defaultValue) const {
  return ReadTyped(
      Snapshot(), key, defaultValue, "an int",
      [](const Json& j) {
        return j.is_number_integer() && j.get<long long>() >= std::numeric_limits<int>::min() &&
               j.get<long long>() <= std::numeric_limits<int>::max();
      },
      [](const Json& j) { return static_cast<int>(j.get<long long>()); });
}

float RemoteConfigClient::GetFloat(const std::string& key, float defaultValue) const {
  return ReadTyped(
      Snapshot(), key, defaultValue, "a number", [](const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); },
      [](const Json& j) { return static_cast<float>(j.get<double>()); });
}

bool RemoteConfigClient::GetBool(const std::string& key, bool defaultValue) const {
  return ReadTyped(
      Snapshot(), key, defaultValue, "a bool", [](const Json& j) { return j.is_boolean(); },
      [](const Json& j) { return j.get<bool>(); });
}

std::string RemoteConfigClient::GetString(const std::string& key, const std::string& defaultValue) const {
  return ReadTyped(
      Snapshot(), key, defaultValue, "a string", [](const Json& j) { return j.is_string(); },
      [](const Json& j) { return j.get<std::string>(); });
}

std::string RemoteConfigClient::GetJson(const std::string& key, const std::string& defaultValue) const {
  return ReadTyped(
      Snapshot(), key, defaultValue, "JSON", [](const Json& j) { return j.is_structured() || j.is_string(); },
      [](const Json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); });
}

}  // namespace mallowby
