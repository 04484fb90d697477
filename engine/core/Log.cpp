#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Eight bytes at a time: every line is scanned, and nearly none holds a control byte.
bool HasControlByte(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    const uint64_t below = (w - kOnes * 0x20) & ~w & kHigh;  // some byte < 0x20
    const uint64_t del = w ^ (kOnes * 0x7F);
    if (below | ((del - kOnes) & ~del & kHigh)) return true;  // ... or some byte == 0x7F
  }
  for (; i < s.size(); ++i)
    if (IsControl(static_cast<unsigned char>(s[i]))) return true;
  return false;
}

// Lines often carry text from outside (remote values, file and scene names): a line break in it
// would print a forged line, a zero byte would end the line early in C-string sinks. Every control
// byte is written as an escape; everything else, UTF-8 included, passes as it is.
void AppendEscaped(std::string& out, std::string_view line) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(line.size() + 16);
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsControl(c)) {
      out.push_back(ch);
      continue;
    }
    out.push_back('\\');
    switch (c) {
      case '\n': out.push_back('n'); break;
      case '\r': out.push_back('r'); break;
      case '\t': out.push_back('t'); break;
      default:
        out.push_back('x');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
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
  // Nearly every line is plain: only a line holding a control byte is copied.
  std::string escaped;
  if (HasControlByte(line)) {
    AppendEscaped(escaped, line);
    line = escaped;
  }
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
