// Fuzz target: the bytes as a fetched remote-settings document. Validating it, installing it and every
// typed read of the keys the game reads must never crash, leak or hit undefined behaviour. Beyond
// that it checks the contracts the game relies on:
//  - a document the fetch accepts is also accepted when installed directly;
//  - a refused document names its reason and leaves the values installed before it in place;
//  - a number read as a float is finite (the game divides and schedules by these);
//  - the level list holds only names the scene check knows, or is exactly the built-in list;
//  - the judge of fetched documents calls a document usable exactly when one of the catalogue's keys
//    holds a value that its typed read returns (rather than the call site's default).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SessionStores.h"
#include "game/platform/RemoteConfigClient.h"
#include "tests/fuzz/FuzzLog.h"

namespace {

using mallowby::RemoteConfigClient;
using mallowby::RemoteKey;
using mallowby::RemoteSettings;
using mallowby::RemoteValueType;

// Every key the game reads from the remote settings.
const char* const kKeys[] = {"scene_names",
                             "level_pattern",
                             "interstitial_span_sec",
                             "interstitial_start_level",
                             "interstitial_when_fail",
                             "interstitial_freq",
                             "roulette_freq",
                             "tutorial_on",
                             "controllable_jumping",
                             "quarter_view_on",
                             "bonus_times_before_coins",
                             "test_variant_name",
                             "localpush_title",
                             "localpush_body",
                             "localpush_timer",
                             "TestKey"};

constexpr const char* kBaseline = R"({"TestKey":"baseline"})";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_remote_config: %s\n", what);
  std::abort();
}

bool IsLevelScene(const std::string& name) { return name == "Level1" || name == "Level2" || name == "Level3"; }

// Whether the read of `key` returns the document's value: reads with two different defaults agree.
bool ReadTakesValue(const RemoteConfigClient& client, const RemoteKey& key) {
  const std::string& k = key.name;
  switch (key.type) {
    case RemoteValueType::Int:
      return client.GetInt(k, -7) == client.GetInt(k, 11);
    case RemoteValueType::Float:
      return client.GetFloat(k, 0.5f) == client.GetFloat(k, 1.5f);
    case RemoteValueType::Bool:
      return client.GetBool(k, true) == client.GetBool(k, false);
    case RemoteValueType::String:
      return client.GetString(k, "a") == client.GetString(k, "b");
    case RemoteValueType::Json: {
      const std::string value = client.GetJson(k, "a");
      return value == client.GetJson(k, "b") && (!key.accepts || key.accepts(value));
    }
  }
  return false;
}

// The judge of fetched documents against what the typed reads make of the installed document.
void CheckJudge(const RemoteConfigClient& client, const std::string& text) {
  std::string why;
  const bool usable = RemoteConfigClient::HasUsableValue(text, RemoteSettings::Catalogue(IsLevelScene), why);
  if (!usable && why.empty()) Fail("HasUsableValue refused a document without a reason");
  bool taken = false, unknown = false;
  for (const RemoteKey& key : RemoteSettings::Catalogue(IsLevelScene)) {
    // A check on the value's JSON text beyond its type is not something the reads can tell.
    if (key.accepts && key.type != RemoteValueType::Json) {
      unknown = true;
      continue;
    }
    taken = taken || ReadTakesValue(client, key);
  }
  const bool empty = nlohmann::json::parse(text, nullptr, false).empty();
  if (taken && !usable) Fail("a document with a value the game reads was judged unusable");
  if (usable && !taken && !empty && !unknown) Fail("a document judged usable holds no value the game reads");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mbfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const mallowby::RemoteConfigOptions fetch;
  std::string error;
  const bool fetchable = RemoteConfigClient::Validate(text, fetch.maxBytes, fetch.maxDepth, error);
  if (!fetchable && error.empty()) Fail("Validate refused a document without a reason");

  // A fresh session per input: the once-per-key warnings would otherwise depend on earlier inputs.
  const mallowby::SessionStores session({}, {});
  RemoteConfigClient& client = RemoteSettings::Client();
  std::string setError;
  if (!client.SetDocumentForTesting(kBaseline, setError)) Fail("the baseline document was refused");
  setError.clear();
  const bool installed = client.SetDocumentForTesting(text, setError);
  if (fetchable && !installed) Fail("a document that passes the fetch's validation was refused");
  if (!installed) {
    if (setError.empty()) Fail("SetDocumentForTesting refused a document without a reason");
    if (client.GetString("TestKey", "") != "baseline") Fail("a refused document replaced the values");
  }

  for (const char* key : kKeys) {
    client.Has(key);
    client.GetInt(key, -7);
    client.GetBool(key, true);
    client.GetString(key, "default");
    client.GetJson(key, "{}");
    const float f = client.GetFloat(key, 0.5f);
    if (!std::isfinite(f)) Fail("GetFloat returned a value that is not finite");
  }

  if (installed) CheckJudge(client, text);

  const std::vector<std::string> builtIn = {"Level1", "Level2", "Level3"};
  const std::vector<std::string> names = RemoteSettings::SceneNames(IsLevelScene, builtIn);
  if (names.empty()) Fail("SceneNames returned no level");
  for (const std::string& name : names)
    if (!IsLevelScene(name)) Fail("SceneNames let through a name the scene check refused");
  return 0;
}
