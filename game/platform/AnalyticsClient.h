// The analytics client: every event becomes one JSON line
//   {"name":"level_fail","params":{"level_index":3,"progress_rate":0.5},"time":1718000000123,"session":"9f..","seq":7}
// appended to a durable queue file ("time": milliseconds since the Unix epoch; "session": random per
// client, i.e. per launch; "seq": from 1 within the session, so (session, seq) names an event once
// and a collector can drop a batch it already has).
//
// Threads. Send() runs on the main thread and only moves the event into a small in-memory queue; a
// writer thread appends to the file (fsync every `syncEvery` events and at Flush/Shutdown). With a
// collector address, a sender thread posts the oldest lines as a batch (the body is the lines
// themselves, "application/x-ndjson"), one batch in flight, and removes them from the file only when
// the collector answered 2xx; a failure keeps them and waits with exponential back-off.
//
// Pumped mode (builds without threads): no threads. Pump(), which the client registers with the main
// loop's pump (PumpBackgroundWork), appends what was sent since and lets the sender post one batch
// when no back-off is running; Flush and Shutdown write (and Shutdown delivers) on the caller's
// thread, within the same limits. In the browser the post does not block: the batch leaves the file
// when its answer arrives in a later turn, and Shutdown delivers nothing (it goes at the next start).
//
// The file is capped: past `maxQueueBytes` the oldest lines are dropped (one log line with how
// many). A kill leaves at worst a torn last line, skipped with one log line at the next start, as are
// lines that are not events.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "game/platform/BackgroundWork.h"

namespace mallowby {

using AnalyticsValue = std::variant<int, float, bool, std::string>;
// Parameters in the order they are sent.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsClientOptions {
  std::string queueFile;     // empty: events are dropped (no data directory)
  std::string collectorUrl;  // http(s) address; empty: the queue is only kept
  size_t maxQueueBytes = 1 << 20;
  int syncEvery = 32;
  size_t batchMaxEvents = 200;
  size_t batchMaxBytes = 256 * 1024;
  long connectTimeoutMs = 2000;
  long totalTimeoutMs = 5000;
  int retryBaseMs = 500;   // first wait after a failed post, doubled on each further failure
  int retryMaxMs = 60000;  // longest wait
  // At Shutdown, how long the sender may go on delivering what is queued (it is kept otherwise).
  int shutdownDeliveryMs = 1000;
  WorkMode work = DefaultWorkMode();
};

class AnalyticsClient {
 public:
  explicit AnalyticsClient(AnalyticsClientOptions options);
  ~AnalyticsClient();  // Shutdown()
  AnalyticsClient(const AnalyticsClient&) = delete;
  AnalyticsClient& operator=(const AnalyticsClient&) = delete;

  // Main thread; returns at once. The event is copied into a kept slot of the queue: with names and
  // keys of up to 15 bytes and no long text values, sending allocates nothing.
  void Send(std::string_view name, const AnalyticsParams& params);
  // Blocks until every event sent so far is in the file and synced (app paused).
  void Flush();
  // Flushes, gives the sender its delivery time, and stops both threads. Send() afterwards drops.
  void Shutdown();

  const std::string& Session() const { return _session; }
  // One event as its queue line, without the newline.
  static std::string EncodeLine(const std::string& name, const AnalyticsParams& params, int64_t timeMs,
                                const std::string& session, uint64_t seq);
  // The same line appended to `out` (no allocation once `out` has room for it).
  static void AppendLine(const std::string& name, const AnalyticsParams& params, int64_t timeMs,
                         const std::string& session, uint64_t seq, std::string& out);
  // Tests: blocks until the file is empty (everything accepted) or `timeoutMs` passed (pumping
  // meanwhile in the pumped mode).
  bool WaitUntilDelivered(int timeoutMs);
  // Pumped: appends the events sent so far and posts one batch when one is due. Threads: nothing.
  void Pump();

 private:
  struct Pending {
    std::string name;
    AnalyticsParams params;
    int64_t timeMs = 0;
    uint64_t seq = 0;
  };
  // Slots kept in each of the two lists, with room for a name and a few parameters each.
  static constexpr size_t kKeptSlots = 32;
  static constexpr size_t kKeptNameBytes = 32;
  static constexpr size_t kKeptParams = 8;
  static void KeepSlots(std::vector<Pending>& slots);
  enum class SendResult { Nothing, Delivered, Failed };
  void Recover();
  void WriterLoop();
  void SenderLoop();
  void WriteBatch(const std::vector<Pending>& batch, size_t count, bool sync);  // the first `count` slots
  void WriteQueued(bool sync);  // pumped
  SendResult SendBatch(std::string& error, size_t& count);  // blocks while it posts
  void TakeBatch(std::vector<std::string>& batch, std::string& body);
  void AcceptBatch(const std::vector<std::string>& batch);  // the collector has them: out of the file
#ifdef __EMSCRIPTEN__
  void StartPost();
#endif
  void NoteSendResult(SendResult result, const std::string& error, size_t count, int& failures);
  int64_t RetryWaitMs(int failures) const;
  void AppendLocked(const std::string& lines, size_t count);
  void CapLocked();
  std::vector<std::string> ReadLinesLocked();
  void RewriteLocked(const std::vector<std::string>& lines);
  bool Post(const std::string& body, std::string& error);

  AnalyticsClientOptions _options;
  std::string _session;
  uint64_t _nextSeq = 1;

  // The writer's queue.
  std::mutex _queueMutex;
  std::condition_variable _queueCv;
  // The events sent and not yet written: the first _queued slots. Slots are never freed, so that their
  // names and parameters keep their room from event to event.
  std::vector<Pending> _queue;
  size_t _queued = 0;
  std::string _batchText;  // the writer's lines, kept from batch to batch
  std::vector<Pending> _writerBatch;  // the writer's slots; trades places with _queue
  uint64_t _syncRequested = 0;  // Flush() calls so far
  uint64_t _syncDone = 0;       // the last of them whose events are in the file and synced
  bool _stopping = false;
  bool _stopped = false;

  // The file, shared by the writer and the sender.
  std::mutex _fileMutex;
  int _fd = -1;
  size_t _fileBytes = 0;
  size_t _fileLines = 0;
  int _unsynced = 0;

  // The sender's wake-ups.
  std::mutex _sendMutex;
  std::condition_variable _sendCv;
  bool _sendWork = true;  // the file may hold lines to send
  bool _sendStop = false;
  int64_t _sendDeadlineMs = 0;          // at Shutdown: when the sender gives up
  std::atomic<int64_t> _abortAtMs{INT64_MAX};  // the post in flight ends then

  std::thread _writer;
  std::thread _sender;

  // Pumped mode.
  bool _pumped = false;
  int _pumpTask = 0;
  int _pumpFailures = 0;
  int64_t _nextSendMs = 0;  // steady ms: the back-off's end
  bool _postInFlight = false;  // the browser's: a post not answered yet
  // What a post's answer finds the client through; emptied when the client goes.
  std::shared_ptr<AnalyticsClient*> _self = std::make_shared<AnalyticsClient*>(this);
};

}  // namespace mallowby
