// Process-wide log with levels and pluggable sinks. Thread-safe: background loaders and clients log too.
// Lines carry their category in the text, e.g. "[Boot] Unable to load [Manager]". A line is one line:
// sinks receive it with every control byte (below 0x20, and 0x7F) escaped as \n, \r, \t or \xNN, so
// outside text in a line can neither forge another line nor cut this one short.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes "level: line" to stderr for lines at or above `minLevel`.
class StderrSink final : public LogSink {
 public:
  explicit StderrSink(LogLevel minLevel = LogLevel::Info) : _minLevel(minLevel) {}
  LogLevel MinLevel() const { return _minLevel; }
  void Write(LogLevel level, std::string_view line) override;

 private:
  LogLevel _minLevel;
};

// Keeps every line in memory; tests and the headless summary read it.
class MemorySink final : public LogSink {
 public:
  struct Entry {
    LogLevel level;
    std::string line;
  };
  void Write(LogLevel level, std::string_view line) override;
  std::vector<Entry> Entries() const;
  size_t Count(LogLevel level) const;
  // True if some line contains `text`.
  bool Contains(std::string_view text) const;
  // Number of lines containing `text`.
  size_t CountContaining(std::string_view text) const;
  void Clear();

 private:
  mutable std::mutex _mutex;
  std::vector<Entry> _entries;
};

class Log {
 public:
  // `line` may hold any bytes, zero bytes included; see the banner for what sinks receive.
  static void Write(LogLevel level, std::string_view line);
  static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }

  // Sinks are not owned; remove a sink before it dies (ScopedLogSink does both).
  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  // The stderr sink that is installed by default; apps may silence it (tests keep it for failures).
  static void SetStderrLevel(LogLevel minLevel);
  static LogLevel StderrLevel();
  static void SetStderrEnabled(bool enabled);
};

// Installs a sink for the lifetime of the scope.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink& sink) : _sink(sink) { Log::AddSink(&_sink); }
  ~ScopedLogSink() { Log::RemoveSink(&_sink); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink& _sink;
};

}  // namespace mb
