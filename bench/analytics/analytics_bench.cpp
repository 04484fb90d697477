// The main thread's cost of one analytics event: the client's Send (the writer thread appends and
// syncs the file meanwhile), as LogManager makes it for a failed run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/platform/AnalyticsClient.h"

namespace {

void BM_AnalyticsSend(benchmark::State& state) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/mb-analytics-bench-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  {
    mallowby::AnalyticsClientOptions options;
    options.queueFile = (fs::path(dir) / "analytics-queue.jsonl").string();
    options.maxQueueBytes = 64u << 20;
    mallowby::AnalyticsClient client(options);
    int level = 0;
    for (auto _ : state) {
      client.Send("level_fail", {{"level_index", level++ & 15}, {"progress_rate", 0.5f}});
    }
    state.SetItemsProcessed(state.iterations());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_AnalyticsSend);

}  // namespace
