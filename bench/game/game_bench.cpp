// Start-up and saving: the headless game from nothing to its first home screen, and Save() of a
// store of 50 keys.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/headless/HeadlessRunner.h"
#include "bench/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/base/Singleton.h"
#include "game/core/PlayManager.h"
#include "game/persistence/Crypt.h"
#include "game/persistence/SaveData.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string("mb-bench-") + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Engine, game set-up, "Boot", the remote fetch (no address: defaults), "Manager", the first level,
// until the play state is Menu. Frames are stepped as fast as they compute (the fixed step is game time).
void BM_ColdStartToMenu(benchmark::State& state) {
  mb::Log::SetStderrLevel(mb::LogLevel::Error);
  fs::path dir = FreshDir("start");
  uint64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    state.ResumeTiming();
    mb::RunnerOptions o;
    o.dataDirectory = dir.string();
    o.assetDirectory = MB_BUILD_ASSET_DIR;
    o.frames = 600;
    o.quiet = true;
    mb::RunnerHooks hooks;
    hooks.afterFrame = [](mb::World&) {
      auto* play = mallowby::Singleton<mallowby::PlayManager>::Instance();
      return play && play->CurrentGameState() == mallowby::GameState::Menu;
    };
    auto r = mb::RunHeadless(o, "bench_game", hooks);
    frames = r.frames;
  }
  state.counters["frames_to_menu"] = static_cast<double>(frames);
  fs::remove_all(dir);
}
BENCHMARK(BM_ColdStartToMenu)->Unit(benchmark::kMillisecond);

mallowby::Crypt BuildCrypt() {
  mb::Settings s;
  std::string error;
  s.LoadFile(std::string(MB_SOURCE_ASSET_DIR) + "/settings/build.json", error);
  return mallowby::Crypt(s.GetString("cipherKey"), s.GetString("cipherIv"));
}

void Fill(mallowby::SaveDataBase& store) {
  for (int i = 0; i < 50; ++i) store.SetString("Key" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
}

// The whole Save(): serialise, encipher, write the temporary file, sync, rename, sync the directory.
void BM_Save50Keys(benchmark::State& state) {
  mb::Log::SetStderrLevel(mb::LogLevel::Error);
  fs::path dir = FreshDir("save");
  mallowby::SaveDataBase store(dir.string() + "/", "Bench.savedata.json", BuildCrypt());
  Fill(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.Save());
  fs::remove_all(dir);
}
BENCHMARK(BM_Save50Keys)->Unit(benchmark::kMicrosecond);

// Save() without the disk: the JSON of the dictionary and its cipher text.
void BM_Save50KeysWithoutDisk(benchmark::State& state) {
  fs::path dir = FreshDir("encode");
  mallowby::SaveDataBase store(dir.string() + "/", "Bench.savedata.json", BuildCrypt());
  Fill(store);
  mallowby::Crypt crypt = BuildCrypt();
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(crypt.Encrypt(store.GetDictionaryJsonString(), error));
  store.MarkClean();
  fs::remove_all(dir);
}
BENCHMARK(BM_Save50KeysWithoutDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
