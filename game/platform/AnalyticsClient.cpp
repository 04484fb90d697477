#include "game/platform/AnalyticsClient.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/platform/AtomicFile.h"
#ifdef __EMSCRIPTEN__
#include "game/platform/HttpTransport.h"
#endif

namespace mallowby {

namespace {

#ifndef __EMSCRIPTEN__
std::once_flag gCurlInit;
#endif

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string NewSessionId() {
  std::random_device device;
  std::mt19937_64 rng((static_cast<uint64_t>(device()) << 32) ^ device() ^ static_cast<uint64_t>(NowMs()));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(32, '0');
  for (char& c : id) c = kHex[rng() & 15];
  return id;
}

// A float as the shortest decimal that reads back as the same float, so 0.3f is sent as 0.3 rather
// than as the double nearest to the float.
double ShortestDouble(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, f);
  if (ec != std::errc()) return static_cast<double>(f);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

bool IsEventLine(const std::string& line) {
  const auto j = nlohmann::json::parse(line, nullptr, false);
  return j.is_object() && j.contains("name") && j["name"].is_string() && j.contains("seq") &&
         j["seq"].is_number_unsigned() && j.contains("session") && j["session"].is_string();
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

#ifndef __EMSCRIPTEN__
size_t Discard(char* /*data*/, size_t size, size_t count, void* /*user*/) { return size * count; }

// The post in flight ends at the shutdown's deadline; what it carried stays in the file.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return SteadyMs() >= static_cast<std::atomic<int64_t>*>(user)->load() ? 1 : 0;
}
#endif

}  // namespace

AnalyticsClient::AnalyticsClient(AnalyticsClientOptions options)
    : _options(std::move(options)), _session(NewSessionId()) {
  // Room for the events of a busy moment (the end of a run sends several), and for their lines.
  KeepSlots(_queue);
  KeepSlots(_writerBatch);
  _batchText.reserve(4096);
  if (_options.queueFile.empty()) {
    mb::Log::Info("[Analytics] No data directory: events are not kept");
  } else {
    Recover();
    _fd = ::open(_options.queueFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0)
      mb::Log::Error("[Analytics] Cannot open " + _options.queueFile + ": " + std::strerror(errno) +
                     "; events are not kept");
  }
  _pumped = _options.work == WorkMode::Pumped;
  const bool sends = !_options.collectorUrl.empty() && _fd >= 0;
#ifndef __EMSCRIPTEN__
  if (sends) std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
#endif
  if (_pumped) {
    _pumpTask = AddPumpTask([this] { Pump(); });
    return;
  }
  _writer = std::thread([this] { WriterLoop(); });
  if (sends) _sender = std::thread([this] { SenderLoop(); });
}

AnalyticsClient::~AnalyticsClient() {
  Shutdown();
  // A post still in flight answers into nothing.
  *_self = nullptr;
}

namespace {

// Whether `s` is well-formed UTF-8 (what the JSON library accepts without replacing anything).
bool IsWellFormedUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The bytes that follow a lead byte, and the range its first one must lie in (Unicode's table of
    // well-formed sequences: no overlong forms, no surrogates, nothing past U+10FFFF).
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto b = static_cast<unsigned char>(s[i + k]);
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

// A JSON string as the JSON library writes a well-formed one (UTF-8 kept, control characters
// escaped, \u00xx in lower case).
void AppendJsonString(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (c <= 0x1F) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

template <class Int>
void AppendInteger(Int v, std::string& out) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}

// A float parameter as the JSON library writes its shortest double ("null" when not finite).
void AppendFloat(float f, std::string& out) {
  const double d = ShortestDouble(f);
  if (!std::isfinite(d)) {
    out.append("null");
    return;
  }
  std::array<char, 64> number{};
  char* end = nlohmann::detail::to_chars(number.data(), number.data() + number.size(), d);
  out.append(number.data(), end);
}

}  // namespace

std::string AnalyticsClient::EncodeLine(const std::string& name, const AnalyticsParams& params, int64_t timeMs,
                                        const std::string& session, uint64_t seq) {
  std::string out;
  AppendLine(name, params, timeMs, session, seq, out);
  return out;
}

void AnalyticsClient::AppendLine(const std::string& name, const AnalyticsParams& params, int64_t timeMs,
                                 const std::string& session, uint64_t seq, std::string& out) {
  bool wellFormed = IsWellFormedUtf8(name) && IsWellFormedUtf8(session);
  for (const auto& entry : params) {
    wellFormed = wellFormed && IsWellFormedUtf8(entry.first);
    if (const auto* text = std::get_if<std::string>(&entry.second)) wellFormed = wellFormed && IsWellFormedUtf8(*text);
  }
  if (!wellFormed) {
    // Text that is not UTF-8 is written as the JSON library repairs it (U+FFFD for each bad byte).
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& entry : params) {
      // A structured binding cannot be captured by the lambda in C++20 on every compiler we build with.
      const std::string& key = entry.first;
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>) p[key] = ShortestDouble(v);
            else p[key] = v;
          },
          entry.second);
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["name"] = name;
    line["params"] = std::move(p);
    line["time"] = timeMs;
    line["session"] = session;
    line["seq"] = seq;
    out += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return;
  }
  // {"name":...,"params":{...},"time":...,"session":...,"seq":...}, written directly. A key given twice
  // keeps its first place and takes its last value, as assigning it into an ordered object does.
  out.append("{\"name\":");
  AppendJsonString(name, out);
  out.append(",\"params\":{");
  bool first = true;
  for (size_t i = 0; i < params.size(); ++i) {
    bool seen = false;
    for (size_t k = 0; k < i && !seen; ++k) seen = params[k].first == params[i].first;
    if (seen) continue;
    const AnalyticsValue* value = &params[i].second;
    for (size_t k = i + 1; k < params.size(); ++k)
      if (params[k].first == params[i].first) value = &params[k].second;
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(params[i].first, out);
    out.push_back(':');
    std::visit(
        [&out](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, float>) AppendFloat(v, out);
          else if constexpr (std::is_same_v<V, bool>) out.append(v ? "true" : "false");
          else if constexpr (std::is_same_v<V, int>) AppendInteger(v, out);
          else AppendJsonString(v, out);
        },
        *value);
  }
  out.append("},\"time\":");
  AppendInteger(timeMs, out);
  out.append(",\"session\":");
  AppendJsonString(session, out);
  out.append(",\"seq\":");
  AppendInteger(seq, out);
  out.push_back('}');
}

void AnalyticsClient::KeepSlots(std::vector<Pending>& slots) {
  slots.resize(kKeptSlots);
  for (Pending& slot : slots) {
    slot.name.reserve(kKeptNameBytes);
    slot.params.reserve(kKeptParams);
  }
}

void AnalyticsClient::Send(std::string_view name, const AnalyticsParams& params) {
  {
    std::lock_guard lock(_queueMutex);
    if (_stopping) return;
    if (_queued == _queue.size()) _queue.emplace_back();  // a burst beyond the kept slots
    Pending& e = _queue[_queued++];
    e.name.assign(name);
    e.params = params;  // in place: the slot's list and its keys keep their room
    e.timeMs = NowMs();
    e.seq = _nextSeq++;
  }
  _queueCv.notify_one();
}

void AnalyticsClient::Flush() {
  std::unique_lock lock(_queueMutex);
  if (_stopping) return;
  const uint64_t ticket = ++_syncRequested;
  if (_pumped) {
    lock.unlock();
    WriteQueued(true);
    return;
  }
  _queueCv.notify_one();
  _queueCv.wait(lock, [&] { return _syncDone >= ticket || _stopped; });
}

void AnalyticsClient::Shutdown() {
  {
    std::lock_guard lock(_queueMutex);
    if (_stopping) return;
    _stopping = true;
  }
  if (_pumped) {
    RemovePumpTask(_pumpTask);
    _pumpTask = 0;
    WriteQueued(true);
    {
      std::lock_guard lock(_queueMutex);
      _stopped = true;
    }
#ifndef __EMSCRIPTEN__
    if (!_options.collectorUrl.empty() && _fd >= 0) {
      // What the collector takes within the delivery time goes; a failure keeps the rest.
      const int64_t deadline = SteadyMs() + _options.shutdownDeliveryMs;
      _abortAtMs = deadline;
      std::string error;
      size_t count = 0;
      while (SteadyMs() < deadline && SendBatch(error, count) == SendResult::Delivered) {
      }
    }
#endif
    // The browser cannot wait for an answer here: what is queued goes at the next start.
  }
  _queueCv.notify_all();
  if (_writer.joinable()) _writer.join();
  if (_sender.joinable()) {
    {
      std::lock_guard lock(_sendMutex);
      _sendStop = true;
      _sendWork = true;
      _sendDeadlineMs = SteadyMs() + _options.shutdownDeliveryMs;
      _abortAtMs = _sendDeadlineMs;
    }
    _sendCv.notify_all();
    _sender.join();
  }
  std::lock_guard lock(_fileMutex);
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
}

bool AnalyticsClient::WaitUntilDelivered(int timeoutMs) {
  const int64_t end = SteadyMs() + timeoutMs;
  for (;;) {
    if (_pumped) Pump();
    bool empty = false;
    {
      std::scoped_lock lock(_queueMutex, _fileMutex);
      empty = _queued == 0 && _fileLines == 0;
    }
    if (empty) return true;
    if (SteadyMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// At start: the file as the last session left it. A kill may have torn the last line; a foreign or
// damaged file may hold lines that are not events. Both are dropped, so that no batch is refused for
// ever because of one bad line.
void AnalyticsClient::Recover() {
  std::string text, error;
  const ReadStatus status = ReadWholeFile(_options.queueFile, 64u << 20, text, error);
  if (status == ReadStatus::Missing) return;
  if (status != ReadStatus::Ok) {
    mb::Log::Error("[Analytics] Cannot read " + _options.queueFile + ": " + error + "; it is started afresh");
    std::string ignored;
    WriteFileAtomically(_options.queueFile, "", "", ignored);
    return;
  }
  std::vector<std::string> lines;
  size_t bad = 0;
  bool torn = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      torn = true;
      break;
    }
    std::string line = text.substr(start, end - start);
    if (IsEventLine(line)) lines.push_back(std::move(line));
    else if (!line.empty()) ++bad;
    start = end + 1;
  }
  if (torn) mb::Log::Warning("[Analytics] Skipped a torn event at the end of " + _options.queueFile);
  if (bad > 0)
    mb::Log::Warning("[Analytics] Skipped " + std::to_string(bad) + " lines of " + _options.queueFile +
                     " that are not events");
  std::lock_guard lock(_fileMutex);
  if (torn || bad > 0) RewriteLocked(lines);
  else {
    _fileBytes = text.size();
    _fileLines = lines.size();
  }
}

void AnalyticsClient::WriterLoop() {
  std::unique_lock lock(_queueMutex);
  for (;;) {
    _queueCv.wait(lock, [&] { return _queued > 0 || _syncRequested > _syncDone || _stopping; });
    // The two lists of slots change places, so the queue keeps its slots from batch to batch.
    std::vector<Pending>& batch = _writerBatch;
    batch.swap(_queue);
    const size_t count = std::exchange(_queued, 0);
    const uint64_t ticket = _syncRequested;
    const bool stopping = _stopping;
    const bool syncNow = ticket > _syncDone || stopping;
    lock.unlock();
    WriteBatch(batch, count, syncNow);
    lock.lock();
    _syncDone = std::max(_syncDone, ticket);
    _queueCv.notify_all();
    if (stopping && _queued == 0) break;
  }
  _stopped = true;
  _queueCv.notify_all();
}

// Appends `batch` to the file (synced when asked) and wakes the sender.
void AnalyticsClient::WriteBatch(const std::vector<Pending>& batch, size_t count, bool sync) {
  std::string& text = _batchText;
  text.clear();
  for (size_t i = 0; i < count; ++i) {
    const Pending& e = batch[i];
    AppendLine(e.name, e.params, e.timeMs, _session, e.seq, text);
    text += '\n';
  }
  {
    std::lock_guard fileLock(_fileMutex);
    if (count > 0) AppendLocked(text, count);
    if (sync && _fd >= 0 && _unsynced > 0) {
      ::fdatasync(_fd);
      _unsynced = 0;
    }
  }
  if (count > 0) {
    {
      std::lock_guard sendLock(_sendMutex);
      _sendWork = true;
    }
    _sendCv.notify_all();
  }
}

// Pumped: what the writer thread would do with the queue now.
void AnalyticsClient::WriteQueued(bool sync) {
  // The caller's thread is the only writer here, so the writer's slots are free to take the queue's.
  uint64_t ticket = 0;
  size_t count = 0;
  {
    std::lock_guard lock(_queueMutex);
    _writerBatch.swap(_queue);
    count = std::exchange(_queued, 0);
    ticket = _syncRequested;
  }
  WriteBatch(_writerBatch, count, sync);
  std::lock_guard lock(_queueMutex);
  _syncDone = std::max(_syncDone, ticket);
}

void AnalyticsClient::Pump() {
  if (!_pumped) return;
  {
    std::lock_guard lock(_queueMutex);
    if (_stopping) return;
  }
  WriteQueued(false);
  if (_options.collectorUrl.empty() || _fd < 0 || _postInFlight || SteadyMs() < _nextSendMs) return;
  {
    std::lock_guard lock(_sendMutex);
    if (!_sendWork) return;
    _sendWork = false;
  }
#ifdef __EMSCRIPTEN__
  StartPost();
  return;
#endif
  std::string error;
  size_t count = 0;
  const SendResult result = SendBatch(error, count);
  NoteSendResult(result, error, count, _pumpFailures);
  if (result == SendResult::Failed) {
    _nextSendMs = SteadyMs() + RetryWaitMs(_pumpFailures);
    std::lock_guard lock(_sendMutex);
    _sendWork = true;
  }
}

void AnalyticsClient::AppendLocked(const std::string& lines, size_t count) {
  if (_fd < 0) return;
  if (!WriteAll(_fd, lines)) {
    mb::Log::Error("[Analytics] Cannot append to " + _options.queueFile + ": " + std::strerror(errno) + "; " +
                   std::to_string(count) + " events are lost");
    return;
  }
  _fileBytes += lines.size();
  _fileLines += count;
  _unsynced += static_cast<int>(count);
  if (_unsynced >= _options.syncEvery) {
    ::fdatasync(_fd);
    _unsynced = 0;
  }
  CapLocked();
}

// Past the cap the oldest lines go, down to three quarters of it, so the file is not rewritten on
// every event once it is full.
void AnalyticsClient::CapLocked() {
  if (_fileBytes <= _options.maxQueueBytes) return;
  std::vector<std::string> lines = ReadLinesLocked();
  const size_t target = _options.maxQueueBytes / 4 * 3;
  size_t bytes = 0;
  for (const auto& l : lines) bytes += l.size() + 1;
  size_t drop = 0;
  while (drop < lines.size() && bytes > target) bytes -= lines[drop++].size() + 1;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(drop));
  RewriteLocked(lines);
  mb::Log::Warning("[Analytics] The queue passed " + std::to_string(_options.maxQueueBytes) + " bytes: dropped the " +
                   std::to_string(drop) + " oldest events");
}

std::vector<std::string> AnalyticsClient::ReadLinesLocked() {
  std::string text, error;
  std::vector<std::string> lines;
  if (ReadWholeFile(_options.queueFile, 64u << 20, text, error) != ReadStatus::Ok) return lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // never written by us: appends are whole lines under this lock
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void AnalyticsClient::RewriteLocked(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += '\n';
  }
  std::string error;
  if (!WriteFileAtomically(_options.queueFile, text, "", error)) {
    mb::Log::Error("[Analytics] Cannot rewrite " + _options.queueFile + ": " + error);
    return;
  }
  if (_fd >= 0) {
    ::close(_fd);
    _fd = ::open(_options.queueFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  _fileBytes = text.size();
  _fileLines = lines.size();
  _unsynced = 0;
}

#ifdef __EMSCRIPTEN__
// The browser posts without blocking: the batch leaves the file when the answer comes, between
// frames; until then no other batch is taken.
void AnalyticsClient::StartPost() {
  std::vector<std::string> batch;
  HttpRequest request;
  TakeBatch(batch, request.body);
  if (batch.empty()) return;
  request.url = _options.collectorUrl;
  request.method = "POST";
  request.contentType = "application/x-ndjson";
  request.connectTimeoutMs = _options.connectTimeoutMs;
  request.totalTimeoutMs = _options.totalTimeoutMs;
  request.maxBytes = 64 * 1024;  // the collector's answer is not read
  _postInFlight = true;
  std::weak_ptr<AnalyticsClient*> self = _self;
  StartHttpRequest(std::move(request), [self, batch = std::move(batch)](HttpResponse r) {
    const auto alive = self.lock();
    if (!alive || !*alive) return;
    AnalyticsClient& client = **alive;
    client._postInFlight = false;
    if (r.ok) {
      client.AcceptBatch(batch);
      client.NoteSendResult(SendResult::Delivered, r.error, batch.size(), client._pumpFailures);
      return;
    }
    client.NoteSendResult(SendResult::Failed, r.error, batch.size(), client._pumpFailures);
    client._nextSendMs = SteadyMs() + client.RetryWaitMs(client._pumpFailures);
    std::lock_guard lock(client._sendMutex);
    client._sendWork = true;
  });
}
#endif

bool AnalyticsClient::Post(const std::string& body, std::string& error) {
#ifdef __EMSCRIPTEN__
  // Posts that block have no place in the browser (StartPost instead).
  (void)body;
  error = "the browser posts without blocking";
  return false;
#else
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "no HTTP client";
    return false;
  }
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-ndjson");
  curl_easy_setopt(curl, CURLOPT_URL, _options.collectorUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, _options.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, _options.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &_abortAtMs);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mallowby");
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    error = curl_easy_strerror(rc);
    return false;
  }
  if (status < 200 || status >= 300) {
    error = "HTTP status " + std::to_string(status);
    return false;
  }
  return true;
#endif
}

// The oldest lines of the file as one batch to the collector; the accepted ones leave the file.
AnalyticsClient::SendResult AnalyticsClient::SendBatch(std::string& error, size_t& count) {
  std::vector<std::string> batch;
  std::string body;
  TakeBatch(batch, body);
  count = batch.size();
  if (batch.empty()) return SendResult::Nothing;
  if (!Post(body, error)) return SendResult::Failed;
  AcceptBatch(batch);
  return SendResult::Delivered;
}

// The oldest lines within the batch limits, and the body that carries them.
void AnalyticsClient::TakeBatch(std::vector<std::string>& batch, std::string& body) {
  std::lock_guard lock(_fileMutex);
  if (_fileLines == 0) return;
  for (std::string& line : ReadLinesLocked()) {
    if (batch.size() >= _options.batchMaxEvents) break;
    if (!batch.empty() && body.size() + line.size() + 1 > _options.batchMaxBytes) break;
    body += line;
    body += '\n';
    batch.push_back(std::move(line));
  }
}

void AnalyticsClient::AcceptBatch(const std::vector<std::string>& batch) {
  std::lock_guard lock(_fileMutex);
  // Only the accepted lines go: the cap may have dropped some of them meanwhile, and new events
  // have been appended after them.
  const std::unordered_set<std::string> accepted(batch.begin(), batch.end());
  std::vector<std::string> kept;
  for (std::string& line : ReadLinesLocked())
    if (!accepted.count(line)) kept.push_back(std::move(line));
  RewriteLocked(kept);
  std::lock_guard sendLock(_sendMutex);
  _sendWork = _sendWork || !kept.empty();
}

// The log lines of a delivery and the count of failures in a row.
void AnalyticsClient::NoteSendResult(SendResult result, const std::string& error, size_t count, int& failures) {
  if (result == SendResult::Delivered) {
    if (failures > 0)
      mb::Log::Info("[Analytics] The collector accepts events again after " + std::to_string(failures) +
                    " failed tries");
    failures = 0;
  } else if (result == SendResult::Failed) {
    if (++failures == 1)
      mb::Log::Warning("[Analytics] Could not deliver " + std::to_string(count) + " events to " +
                       _options.collectorUrl + " (" + error + "); they are kept and retried");
  }
}

int64_t AnalyticsClient::RetryWaitMs(int failures) const {
  const int shift = std::min(failures - 1, 20);
  return std::min<int64_t>(static_cast<int64_t>(_options.retryBaseMs) << shift, _options.retryMaxMs);
}

void AnalyticsClient::SenderLoop() {
  int failures = 0;
  for (;;) {
    bool stopping = false;
    {
      std::unique_lock lock(_sendMutex);
      _sendCv.wait(lock, [&] { return _sendWork || _sendStop; });
      _sendWork = false;
      stopping = _sendStop;
      if (stopping && SteadyMs() >= _sendDeadlineMs) break;
    }
    std::string error;
    size_t count = 0;
    const SendResult result = SendBatch(error, count);
    if (result == SendResult::Nothing) {
      if (stopping) break;
      continue;
    }
    NoteSendResult(result, error, count, failures);
    if (result == SendResult::Delivered) continue;

    const int64_t waitMs = RetryWaitMs(failures);
    std::unique_lock lock(_sendMutex);
    if (_sendStop) break;
    _sendCv.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return _sendStop; });
    if (_sendStop) break;
    _sendWork = true;
  }
}

}  // namespace mallowby
