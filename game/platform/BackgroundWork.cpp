/*
 * Holds the main loop's tasks and runs them over a snapshot of the list, so that a task which adds
 * or removes tasks cannot invalidate the walk or destroy the function being run.
 */
#include "game/platform/BackgroundWork.h"

#include <utility>
#include <vector>

namespace mallowby {

namespace {
struct PumpTask {
  int id;
  std::function<void()> run;
};
std::vector<PumpTask>& Tasks() {
  static std::vector<PumpTask> tasks;
  return tasks;
}
int gNextId = 1;
}  // namespace

int AddPumpTask(std::function<void()> task) {
  const int id = gNextId++;
  Tasks().push_back({id, std::move(task)});
  return id;
}

void RemovePumpTask(int id) {
  auto& tasks = Tasks();
  for (auto it = tasks.begin(); it != tasks.end(); ++it)
    if (it->id == id) {
      tasks.erase(it);
      return;
    }
}

void PumpBackgroundWork() {
  // A copy: a task may remove itself (or another) while it runs.
  const std::vector<PumpTask> tasks = Tasks();
  for (const PumpTask& t : tasks) {
    // Looked up again before each run: a task removed earlier in the same pass is skipped.
    bool live = false;
    for (const PumpTask& current : Tasks()) live = live || current.id == t.id;
    if (live) t.run();
  }
}

}  // namespace mallowby
