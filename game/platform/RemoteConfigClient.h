// The remote-configuration client: one fetch per process of a JSON object of keys and typed values,
// from an HTTP address (libcurl, on a background thread; in the browser emscripten_fetch, answered
// between frames) or, for development, a local file. A fresh
// document is cached atomically in the data directory; a failed fetch, or a fetched document that the
// options' judge refuses, falls back to the cache, then to nothing (every read returns its call-site
// default). Completion is reported once, on the main thread, from Poll(). In the pumped mode (builds
// without threads) the fetch itself runs in the first Poll() after Fetch(), on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/platform/BackgroundWork.h"

namespace mallowby {

enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };

// The type a key is read as: which of the typed reads below returns its value.
enum class RemoteValueType { Int, Float, Bool, String, Json };

// One key a game reads. `accepts` (optional) further judges a value of the right type, as GetJson
// returns it for Json keys and as the value's JSON text otherwise, e.g. names that must be our own.
struct RemoteKey {
  std::string name;
  RemoteValueType type;
  std::function<bool(const std::string& valueJson)> accepts;
};

struct RemoteConfigOptions {
  std::string source;         // http(s):// address, file path, or empty (no fetch)
  std::string environmentId;  // sent as the "environment" query parameter
  std::string cacheFile;      // where a fresh document is kept for the next start; empty: no cache
  long connectTimeoutMs = 2000;
  long totalTimeoutMs = 4000;  // boot never waits longer than this for the network
  size_t maxBytes = 256 * 1024;
  int maxDepth = 16;
  // Judges a fetched document (already a JSON object within the limits above) before it replaces
  // the values and the cache; runs on the fetch's thread. Refused, with `why`: the session runs on
  // the cache (or the defaults) as after a failed fetch, and the cache is kept. Unset: every valid
  // document is used.
  std::function<bool(const std::string& docText, std::string& why)> acceptDocument;
};

class RemoteConfigClient {
 public:
  explicit RemoteConfigClient(WorkMode work = DefaultWorkMode());
  ~RemoteConfigClient();
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

  // Starts the one fetch; `onComplete` runs from a later Poll() on the calling thread.
  void Fetch(RemoteConfigOptions options, std::function<void(ConfigOrigin)> onComplete);
  // Main thread, once per frame: delivers the completion once the fetch has ended. With `wait`
  // (deterministic headless sessions) it waits for the fetch, which ends within its time-out, so the
  // completion frame never depends on how fast a thread ran.
  void Poll(bool wait = false);
  bool Completed() const { return _delivered; }
  ConfigOrigin Origin() const { return _origin; }

  // Typed reads; a value of another type reads as the default with one log line per key. An integer
  // beyond int, or a number beyond float's finite range, is of another type.
  int GetInt(const std::string& key, int defaultValue) const;
  float GetFloat(const std::string& key, float defaultValue) const;
  bool GetBool(const std::string& key, bool defaultValue) const;
  std::string GetString(const std::string& key, const std::string& defaultValue) const;
  // An object or array value as JSON text (a string value is returned as it stands).
  std::string GetJson(const std::string& key, const std::string& defaultValue) const;
  bool Has(const std::string& key) const;

  // Replaces the values (tests, and the web build's fetch).
  bool SetDocumentForTesting(const std::string& json, std::string& error);

  // Validates a fetched document: a JSON object, not deeper than `maxDepth`, at most `maxBytes`.
  static bool Validate(const std::string& text, size_t maxBytes, int maxDepth, std::string& error);
  // Whether a document (a JSON object) is worth using: empty (nothing published), or holding at least
  // one value of `catalogue` that its typed read returns rather than the default. False, with `why`
  // naming the refused values, when every value is of the wrong type, refused, or of an unknown key.
  static bool HasUsableValue(const std::string& docText, const std::vector<RemoteKey>& catalogue, std::string& why);

 private:
  struct Values;
  void Run(RemoteConfigOptions options);
  // The rest of a fetch once its document (or the reason there is none) is known.
  void Complete(const RemoteConfigOptions& o, bool fetched, std::string body, std::string error);
  std::shared_ptr<const Values> Snapshot() const;

  mutable std::mutex _mutex;
  std::shared_ptr<const Values> _values;
  std::thread _worker;
  const WorkMode _work;
  RemoteConfigOptions _pumpedOptions;  // pumped: the fetch the next Poll runs
  bool _pumpedRunning = false;
  std::atomic<bool> _finished{false};
  bool _delivered = false;
  bool _started = false;
  ConfigOrigin _origin = ConfigOrigin::Default;
  std::function<void(ConfigOrigin)> _onComplete;
};

}  // namespace mallowby
