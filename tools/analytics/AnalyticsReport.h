// The level funnel of analytics events (queue files or a collector's dumps, one event per line):
// per level, runs started, completed and failed, the mean progress of the failed runs, and the
// advertisements offered and watched (counted at the level that was started last in the session).
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace mallowby::tools {

struct LevelFunnel {
  int starts = 0;
  int completes = 0;
  int fails = 0;
  double failProgressSum = 0;
  int failProgressCount = 0;
  int adsOffered = 0;
  int adsWatched = 0;
  // The mean "progress_rate" of the failures that sent one; negative when none did.
  double MeanFailProgress() const { return failProgressCount ? failProgressSum / failProgressCount : -1; }
};

struct FunnelReport {
  std::map<int, LevelFunnel> levels;
  int events = 0;      // distinct events read
  int duplicates = 0;  // a (session, seq) seen before: delivered twice, counted once
  int badLines = 0;    // lines that are not events
  int sessions = 0;
};

class FunnelBuilder {
 public:
  // One file's text; events of a session may be spread over several files.
  void AddText(const std::string& text);
  FunnelReport Build() const;

 private:
  struct Event {
    unsigned long long seq;
    std::string name;
    std::string paramsJson;
  };
  std::map<std::string, std::map<unsigned long long, Event>> _sessions;
  int _duplicates = 0;
  int _badLines = 0;
};

// The aligned table, one row per level.
void PrintTable(const FunnelReport& report, std::ostream& out);
// The bar chart: levels along x, bars of starts, completes and fails, and the mean failure progress
// as a line on a 0-100 % axis at the right.
std::string RenderSvg(const FunnelReport& report);

}  // namespace mallowby::tools
