/*
 * Gets one settings document from an HTTP address or a local file, checks it, and serves typed
 * reads from it. Fetch hands the options to Run, on a worker thread or, when pumped, inside a
 * later Poll; Run leads to Complete, which picks the fetched document, the cached one or nothing,
 * publishes it and sets _finished last. Poll then joins the worker and reports the origin once.
 * Values are swapped as a whole under _mutex and read through Snapshot, so a read keeps one
 * consistent document even while another thread replaces it.
 */
#include "game/platform/RemoteConfigClient.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/platform/AtomicFile.h"
#ifdef __EMSCRIPTEN__
#include "game/platform/HttpTransport.h"
#endif

namespace mallowby {

// The document stays unchanged once it is published in _values. Only the set of logged keys grows
// after that, through const pointers and possibly from several threads, hence the mutable members
// and their own lock.
struct RemoteConfigClient::Values {
  nlohmann::json doc = nlohmann::json::object();
  mutable std::mutex warnedMutex;
  mutable std::set<std::string> warned;  // keys whose wrong type was already logged
};

namespace {

#ifndef __EMSCRIPTEN__
// Process-wide, because libcurl's global set-up belongs to the library and not to one client.
std::once_flag gCurlInit;
#endif

// A scalar counts as a level too: {"a":[1]} gives 2 (object 0, array 1, number 2). The recursion
// turns back as soon as it passes the limit, so the stack it needs is bounded by the limit and not
// by the document.
int Depth(const nlohmann::json& j, int depth, int limit) {
  if (depth > limit) return depth;
  int d = depth;
  if (j.is_structured())
    for (const auto& v : j) d = std::max(d, Depth(v, depth + 1, limit));
  return d;
}

// Bracket depth of raw text outside strings, so that absurd nesting is refused before parsing.
int TextDepth(const std::string& s, int limit) {
  // The outermost bracket already counts as 1, so {"a":[1]} gives 2, while {"a":"[["} gives 1.
  // Whether brackets match in kind is left to the parser.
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

#ifndef __EMSCRIPTEN__
struct Download {
  std::string body;
  size_t cap = 0;
  bool overflow = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Download*>(user);
  size_t n = size * count;
  // Tested before appending, so the body never grows past the cap: with 200 bytes held and a cap
  // of 256, a chunk of 100 is refused whole. The flag tells FetchHttp why the transfer stopped.
  if (d->body.size() + n > d->cap) {
    d->overflow = true;
    return 0;  // aborts the transfer
  }
  d->body.append(data, n);
  return n;
}
#endif

using Json = nlohmann::json;

// What a typed read accepts as a value rather than reading its default. Integers are judged without
// a lossy conversion first, so 2^64 - 1 is not taken for -1.
bool FitsInt(const Json& j) {
  // The parser stores a non-negative integer as unsigned, so this branch decides for 2147483647
  // (accepted) and 2147483648 (refused).
  if (j.is_number_unsigned())
    return j.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max());
  // A number written with a fraction, such as 5.0, is stored as floating point and is refused
  // here.
  if (!j.is_number_integer()) return false;
  const long long v = j.get<long long>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}
bool FitsFloat(const Json& j) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // 1e39 is a finite double but lies beyond float, so it is refused here instead of being
  // converted out of range. Integers pass this test as well.
  return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}
bool Fits(const Json& j, RemoteValueType type) {
  switch (type) {
    case RemoteValueType::Int: return FitsInt(j);
    case RemoteValueType::Float: return FitsFloat(j);
    case RemoteValueType::Bool: return j.is_boolean();
    case RemoteValueType::String: return j.is_string();
    // A string counts as Json because GetJson hands strings back as they stand.
    case RemoteValueType::Json: return j.is_structured() || j.is_string();
  }
  return false;
}
// A Json value as GetJson returns it: a string as it stands, anything else as JSON text.
std::string JsonText(const Json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

const char* TypeName(RemoteValueType type) {
  switch (type) {
    case RemoteValueType::Int: return "an int";
    case RemoteValueType::Float: return "a number";
    case RemoteValueType::Bool: return "a bool";
    case RemoteValueType::String: return "a string";
    case RemoteValueType::Json: return "JSON";
  }
  return "?";
}

bool IsHttp(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

#ifdef __EMSCRIPTEN__
// The address with the environment as a query parameter, percent-encoded as libcurl does.
std::string WithEnvironment(const RemoteConfigOptions& o) {
  std::string url = o.source;
  if (o.environmentId.empty()) return url;
  url += url.find('?') == std::string::npos ? "?" : "&";
  url += "environment=";
  static const char* hex = "0123456789ABCDEF";
  // The unsigned type matters: a negative char would be invalid for std::isalnum and would index
  // outside the hex table. A space, 0x20, becomes %20.
  for (unsigned char c : o.environmentId) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}
#else
// Blocks the calling thread until the transfer ends. The body is set only on success, the error
// only on failure.
bool FetchHttp(const RemoteConfigOptions& o, std::string& body, std::string& error) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "no HTTP client";
    return false;
  }
  std::string url = o.source;
  // An empty id adds no parameter. The length is passed along, since libcurl takes a length of 0
  // as a request to measure the string itself.
  if (!o.environmentId.empty()) {
    char* env = curl_easy_escape(curl, o.environmentId.c_str(), static_cast<int>(o.environmentId.size()));
    url += (url.find('?') == std::string::npos ? "?" : "&") + std::string("environment=") + (env ? env : "");
    curl_free(env);
  }
  Download d;
  d.cap = o.maxBytes;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its time-outs, which do not go together with transfers on
  // a worker thread.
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
  // Has to come before the clean-up, which frees the handle. After redirects this is the status of
  // the last response.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Judged before rc: the aborted transfer also ends in a write error, whose text would hide the
  // real reason.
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
#endif

}  // namespace

// Starting with an empty object means that reads made before the fetch ends find a document and
// return their defaults.
RemoteConfigClient::RemoteConfigClient(WorkMode work) : _values(std::make_shared<Values>()), _work(work) {
#ifndef __EMSCRIPTEN__
  // Done in the constructor, and so before this client can start a worker that uses libcurl.
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
#endif
}

RemoteConfigClient::~RemoteConfigClient() {
  // The worker uses the members of this client, so it must end before they go. Destruction can
  // therefore block for the rest of a fetch.
  if (_worker.joinable()) _worker.join();
}

// The size and the raw nesting are checked before parsing, so the parser is handed bounded input
// only. The error is set on failure alone.
bool RemoteConfigClient::Validate(const std::string& text, size_t maxBytes, int maxDepth, std::string& error) {
  if (text.size() > maxBytes) {
    error = "the document is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  if (TextDepth(text, maxDepth) > maxDepth) {
    error = "the document is nested deeper than " + std::to_string(maxDepth);
    return false;
  }
  // With exceptions turned off, bad text comes back as a discarded value.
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

// One usable key is enough: the loop returns at the first, and `why` is written only when all were
// refused. Five refused keys give three reasons and "and 2 more".
bool RemoteConfigClient::HasUsableValue(const std::string& docText, const std::vector<RemoteKey>& catalogue,
                                        std::string& why) {
  const auto doc = Json::parse(docText, nullptr, false);
  if (!doc.is_object()) {
    why = "the document is not a JSON object";
    return false;
  }
  if (doc.empty()) return true;
  // The reasons name outside keys: a few are enough to see what went wrong, and keep the line short.
  constexpr size_t kListed = 3;
  std::vector<std::string> reasons;
  size_t refused = 0;
  for (const auto& [key, value] : doc.items()) {
    // The init-capture is needed because a structured binding cannot be captured directly in
    // C++17.
    auto entry =
        std::find_if(catalogue.begin(), catalogue.end(), [&name = key](const RemoteKey& k) { return k.name == name; });
    // A key must be known, then of the right type, then pass its own `accepts`. That judge sees a
    // String value with its quotes, but a string under a Json key without them.
    std::string reason;
    if (entry == catalogue.end()) {
      reason = "\"" + key + "\" is not a key of this game";
    } else if (!Fits(value, entry->type)) {
      reason = "\"" + key + "\" is not " + TypeName(entry->type);
    } else if (entry->accepts &&
               !entry->accepts(entry->type == RemoteValueType::Json ? JsonText(value) : value.dump())) {
      reason = "\"" + key + "\" holds nothing this game can use";
    } else {
      return true;
    }
    if (++refused <= kListed) reasons.push_back(std::move(reason));
  }
  why = "no value is usable: ";
  for (size_t i = 0; i < reasons.size(); ++i) why += (i ? "; " : "") + reasons[i];
  if (refused > kListed) why += "; and " + std::to_string(refused - kListed) + " more";
  return false;
}

void RemoteConfigClient::Fetch(RemoteConfigOptions options, std::function<void(ConfigOrigin)> onComplete) {
  if (_started) {
    mb::Log::Warning("[RemoteConfig] One fetch per process; ignoring the second");
    return;
  }
  _started = true;
  _onComplete = std::move(onComplete);
  if (_work == WorkMode::Pumped) {
    _pumpedOptions = std::move(options);
    return;
  }
  _worker = std::thread([this, options = std::move(options)]() mutable { Run(std::move(options)); });
}

// Each way through leads to Complete, because _finished is set there and Poll would otherwise
// never deliver.
void RemoteConfigClient::Run(RemoteConfigOptions o) {
  std::string body, error;
  bool fetched = false;
  if (o.source.empty()) {
    error = "no address is set";
  } else if (o.source.find('\0') != std::string::npos) {
    // Cut at the zero byte, it would name another address or file than the one given.
    error = "the address \"" + o.source + "\" holds a zero byte";
  } else if (IsHttp(o.source)) {
#ifdef __EMSCRIPTEN__
    // The browser answers later, between frames: the rest of the work runs then. The client lives as
    // long as the page (the session's stores are never torn down there), so `this` outlives the answer.
    HttpRequest request;
    request.url = WithEnvironment(o);
    request.connectTimeoutMs = o.connectTimeoutMs;
    request.totalTimeoutMs = o.totalTimeoutMs;
    request.maxBytes = o.maxBytes;
    // The options are captured by copy, since Run has returned by the time the answer comes.
    StartHttpRequest(std::move(request), [this, o](HttpResponse r) mutable {
      if (r.ok && r.status != 200) {
        r.ok = false;
        r.error = "HTTP status " + std::to_string(r.status);
      }
      // Gives an oversized answer the same wording as the libcurl build.
      if (!r.ok && r.error.rfind("the answer is larger", 0) == 0)
        r.error = "the document is larger than " + std::to_string(o.maxBytes) + " bytes";
      Complete(o, r.ok, std::move(r.body), std::move(r.error));
    });
    return;
#else
    fetched = FetchHttp(o, body, error);
#endif
  } else {
    std::string path = o.source.rfind("file://", 0) == 0 ? o.source.substr(7) : o.source;
    ReadStatus st = ReadWholeFile(path, o.maxBytes, body, error);
    fetched = st == ReadStatus::Ok;
    if (st == ReadStatus::Missing) error = path + " does not exist";
  }
  Complete(o, fetched, std::move(body), std::move(error));
}

// Runs on the worker thread, or on the main thread when pumped. The cache is written only after
// the document has passed both Validate and acceptDocument, so a bad answer leaves the last good
// copy in place.
void RemoteConfigClient::Complete(const RemoteConfigOptions& o, bool fetched, std::string body, std::string error) {
  if (fetched && !Validate(body, o.maxBytes, o.maxDepth, error)) fetched = false;
  // A valid document that holds nothing usable must not replace a good cache.
  std::string refusal;
  const bool refused = fetched && o.acceptDocument && !o.acceptDocument(body, refusal);
  if (refused) fetched = false;

  ConfigOrigin origin = ConfigOrigin::Default;
  std::string text;
  if (fetched) {
    origin = ConfigOrigin::Remote;
    text = body;
    std::string cacheError;
    if (!o.cacheFile.empty() && !WriteFileAtomically(o.cacheFile, body, {}, cacheError))
      mb::Log::Warning("[RemoteConfig] Unable to cache the settings: " + cacheError);
  } else {
    // An empty source is a choice and not a failure, so it is not logged. A refusal is logged
    // further down, once it is known what applies instead.
    if (!o.source.empty() && !refused) mb::Log::Warning("[RemoteConfig] Fetch failed: " + error);
    std::string cached, cacheError;
    const ReadStatus st =
        o.cacheFile.empty() ? ReadStatus::Missing : ReadWholeFile(o.cacheFile, o.maxBytes, cached, cacheError);
    if (st == ReadStatus::Ok) {
      // The cached text goes through the same limits again, as the file may have changed or the
      // limits may be tighter now.
      if (Validate(cached, o.maxBytes, o.maxDepth, cacheError)) {
        origin = ConfigOrigin::Cached;
        text = cached;
      } else {
        mb::Log::Warning("[RemoteConfig] Ignoring the cached settings: " + cacheError);
      }
    } else if (st != ReadStatus::Missing) {
      mb::Log::Warning("[RemoteConfig] Ignoring the cached settings: unable to read " + o.cacheFile + ": " +
                       cacheError);
    }
    if (refused)
      mb::Log::Warning("[RemoteConfig] Not using the fetched settings (" + refusal + "); " +
                       (origin == ConfigOrigin::Cached ? "the cached settings apply" : "the defaults apply"));
  }
  // Empty text means neither source gave a document, since a valid one has at least its two
  // braces. The values then stay as they were.
  if (!text.empty()) {
    auto v = std::make_shared<Values>();
    // Parsed before taking the lock, so readers wait for a pointer swap only.
    v->doc = nlohmann::json::parse(text, nullptr, false);
    std::lock_guard lock(_mutex);
    _values = std::move(v);
  }
  {
    std::lock_guard lock(_mutex);
    _origin = origin;
  }
  // Must stay last: Poll takes this flag as the sign that _values and _origin are in place, and
  // reads _origin without the lock.
  _finished = true;
}

void RemoteConfigClient::Poll(bool wait) {
  if (_delivered || !_started) return;
  // _pumpedRunning keeps later polls from starting the request again while the browser's answer is
  // still pending.
  if (_work == WorkMode::Pumped && !_finished && !_pumpedRunning) {
    _pumpedRunning = true;
    Run(std::move(_pumpedOptions));
  }
  // A pumped fetch that the browser has not answered yet cannot be waited for.
  if (!_finished && (!wait || _work == WorkMode::Pumped)) return;
  // With `wait` this join is the actual waiting; otherwise the worker is already at its end.
  if (_worker.joinable()) _worker.join();
  // Set before the callback, so a Poll made from inside it returns at once.
  _delivered = true;
  if (_onComplete) _onComplete(_origin);
}

// The returned pointer keeps its document alive after a swap, so callers read it without holding
// _mutex.
std::shared_ptr<const RemoteConfigClient::Values> RemoteConfigClient::Snapshot() const {
  std::lock_guard lock(_mutex);
  return _values;
}

// On failure the current values stay. The second parse may use the throwing form because Validate
// has already accepted the text. The origin is not touched.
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
template <class T, class ValuesPtr, class Convert>
T ReadTyped(const ValuesPtr& v, const std::string& key, T defaultValue, RemoteValueType type, Convert convert) {
  auto it = v->doc.find(key);
  if (it == v->doc.end()) return defaultValue;
  if (Fits(*it, type)) return convert(*it);
  // Readers on several threads can share one snapshot. insert reports true only for a key not yet
  // in the set, which gives one log line per key and document.
  std::lock_guard lock(v->warnedMutex);
  if (v->warned.insert(key).second)
    mb::Log::Warning("[RemoteConfig] \"" + key + "\" is not " + TypeName(type) + "; using the default");
  return defaultValue;
}
}  // namespace

int RemoteConfigClient::GetInt(const std::string& key, int defaultValue) const {
  // The narrowing loses nothing, because FitsInt has already refused values outside int.
  return ReadTyped(Snapshot(), key, defaultValue, RemoteValueType::Int,
                   [](const Json& j) { return static_cast<int>(j.get<long long>()); });
}

float RemoteConfigClient::GetFloat(const std::string& key, float defaultValue) const {
  return ReadTyped(Snapshot(), key, defaultValue, RemoteValueType::Float,
                   [](const Json& j) { return static_cast<float>(j.get<double>()); });
}

bool RemoteConfigClient::GetBool(const std::string& key, bool defaultValue) const {
  return ReadTyped(Snapshot(), key, defaultValue, RemoteValueType::Bool, [](const Json& j) { return j.get<bool>(); });
}

std::string RemoteConfigClient::GetString(const std::string& key, const std::string& defaultValue) const {
  return ReadTyped(Snapshot(), key, defaultValue, RemoteValueType::String,
                   [](const Json& j) { return j.get<std::string>(); });
}

std::string RemoteConfigClient::GetJson(const std::string& key, const std::string& defaultValue) const {
  return ReadTyped(Snapshot(), key, defaultValue, RemoteValueType::Json, JsonText);
}

}  // namespace mallowby
