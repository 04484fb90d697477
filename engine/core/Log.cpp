#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace mb {

namespace {
struct LogState {
  std::mutex mutex;
  std::vector<LogSink*> sinks;
  StderrSink stderrSink{LogLevel::Info};
  bool stderrEnabled = true;
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void StderrSink::Write(LogLevel level, std::string_view line) {
  if (level < _minLevel) return;
  std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
}

void MemorySink::Write(LogLevel level, std::string_view line) {
  std::lock_guard lock(_mutex);
  _entries.push_back({level, std::string(line)});
}

std::vector<MemorySink::Entry> MemorySink::Entries() const {
  std::lock_guard lock(_mutex);
  return _entries;
}

size_t MemorySink::Count(LogLevel level) const {
  std::lock_guard lock(_mutex);
  return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                           [&](const Entry& e) { return e.level == level; }));
}

bool MemorySink::Contains(std::string_view text) const { return CountContaining(text) > 0; }

size_t MemorySink::CountContaining(std::string_view text) const {
  std::lock_guard lock(_mutex);
  size_t n = 0;
  for (const auto& e : _entries)
    if (e.line.find(text) != std::string::npos) ++n;
  return n;
}

void MemorySink::Clear() {
  std::lock_guard lock(_mutex);
  _entries.clear();
}

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.stderrEnabled) s.stderrSink.Write(level, line);
  for (LogSink* sink : s.sinks) sink->Write(level, line);
}

void Log::AddSink(LogSink* sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetStderrLevel(LogLevel minLevel) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrSink = StderrSink(minLevel);
}

LogLevel Log::StderrLevel() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.stderrSink.MinLevel();
}

void Log::SetStderrEnabled(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrEnabled = enabled;
}

}  // namespace mb
