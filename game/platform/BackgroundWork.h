// How the game's background clients (the test ad network, the analytics writer and sender, the
// remote-settings fetch) do their work: on threads of their own, or pumped in slices from the main
// loop. Builds without threads (MB_SINGLE_THREADED, the browser's) pump; native builds use threads,
// and their tests drive the pumped mode too.
//
// Pumped clients that have work between their owner's calls register a task with the main loop's
// pump; the entry point runs PumpBackgroundWork() once per frame. Main thread only.
#pragma once

#include <functional>

namespace mallowby {

enum class WorkMode { Threads, Pumped };

constexpr WorkMode DefaultWorkMode() {
#ifdef MB_SINGLE_THREADED
  return WorkMode::Pumped;
#else
  return WorkMode::Threads;
#endif
}

// Returns an id for RemovePumpTask (never 0).
int AddPumpTask(std::function<void()> task);
void RemovePumpTask(int id);
// Runs every registered task once, in the order they were added. A task may add or remove tasks;
// those take effect from the next run.
void PumpBackgroundWork();

}  // namespace mallowby
