/*
 * Plays the part of an advertisement network: loads finish after a set latency, filled or not, and
 * shown advertisements are drawn on screens built here. TestAdClient queues its events in Shared,
 * which runs them on its own thread or, when pumped, on the thread that pumps. Show passes a
 * TestAdShowing to the handler the TestAdNetwork component installed; the component picks it up in
 * Update, plays the countdown and calls Open, EarnReward and Close, whose events go back through
 * the queue. With the stepped clock, time moves only when AdvanceClock is called, so events follow
 * the game's frames.
 */
#include "game/platform/TestAdNetwork.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace mallowby {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------------
// The network's thread: a queue of tasks by due time (first come first served at equal times).

struct TestAdClient::Shared {
  explicit Shared(const TestAdSettings& s)
      : latency(s.latencySeconds),
        fill(s.fillRate),
        rng(s.seed),
        manualClock(s.manualClock),
        pumped(s.work == WorkMode::Pumped),
        start(Clock::now()) {
    // Without a thread of its own, the constructing thread is recorded as the network's thread.
    if (pumped) {
      threadId = std::this_thread::get_id();
      return;
    }
    // Started in the body, when the members Run uses have been initialised.
    thread = std::thread([this] { Run(); });
    threadId = thread.get_id();
  }
  ~Shared() { Stop(); }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // False once stopped: the task is dropped.
  bool Post(double delaySeconds, std::function<void()> task) {
    std::lock_guard<std::mutex> guard(mutex);
    if (stopped) return false;
    // Delays count from the network's clock, so a delay of 0.5 posted at 2.0 is due at 2.5. A
    // negative delay counts as zero.
    const double due = NowLocked() + std::max(0.0, delaySeconds);
    // The sequence number keeps equal times in posting order and keys unique: of two tasks due at
    // 2.5 with numbers 7 and 8, 7 runs first. Showing events posted with no delay rely on this for
    // their order.
    queue.emplace(std::make_pair(due, ++sequence), std::move(task));
    wake.notify_one();
    return true;
  }

  // Drops queued tasks without running them. Called from another thread, it waits for the task in
  // progress; a repeated call returns at once.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (stopped) return;
      stopped = true;
      queue.clear();
      wake.notify_one();
    }
    if (thread.joinable()) {
      if (std::this_thread::get_id() == threadId)
        thread.detach();  // a handler destroyed the client: the loop ends on its own
      else
        thread.join();
    }
  }

  // The caller holds `mutex`, which guards manualNow; the same goes for DueLocked.
  double NowLocked() const {
    return manualClock ? manualNow : std::chrono::duration<double>(Clock::now() - start).count();
  }
  // The map is sorted by due time, so looking at the first entry is enough.
  bool DueLocked() const { return !queue.empty() && queue.begin()->first.first <= NowLocked(); }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopped) {
      if (!DueLocked()) {
        // Tells a waiting AdvanceTo that nothing due is left before this thread goes to sleep.
        idle.notify_all();
        // On the stepped clock no waiting makes a task due, so only a notification from Post,
        // AdvanceTo or Stop is of use. In real time the sleep ends at the first task's due time at
        // the latest.
        if (queue.empty() || manualClock)
          wake.wait(lock);
        else
          wake.wait_until(lock, start + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(queue.begin()->first.first)));
        // Looks at the queue afresh after each wake-up, since an earlier task may have been
        // posted, or the wake-up may have been spurious.
        continue;
      }
      RunFirstLocked(lock);
    }
    // Releases an AdvanceTo that was still waiting when the network stopped.
    idle.notify_all();
  }

  // Takes the first due task off the queue and runs it outside the lock (what it holds goes with it,
  // on this thread, outside the lock too).
  void RunFirstLocked(std::unique_lock<std::mutex>& lock) {
    auto first = queue.begin();
    std::function<void()> task = std::move(first->second);
    queue.erase(first);
    // While the task runs it is no longer in the queue; this flag keeps AdvanceTo from taking the
    // empty queue for idleness.
    running = true;
    // The task may call Post or AdvanceClock, which take the same mutex and would deadlock if it
    // were still held.
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    running = false;
  }

  // Pumped: raises what is due, here. A task that pumps again (through AdvanceClock) only moves the
  // clock: the outer run goes on with whatever became due.
  void RunDue() {
    std::unique_lock<std::mutex> lock(mutex);
    if (pumping) return;
    pumping = true;
    while (!stopped && DueLocked()) RunFirstLocked(lock);
    pumping = false;
  }

  // The stepped clock: moves it on and waits until the network has raised everything due by then.
  void AdvanceTo(double seconds) {
    std::unique_lock<std::mutex> lock(mutex);
    // In real time the clock moves by itself, so the call does nothing.
    if (!manualClock || stopped) return;
    // The clock never goes back, so a smaller time leaves it where it is.
    manualNow = std::max(manualNow, seconds);
    if (pumped) {
      // RunDue takes the same non-recursive mutex, so it has to be released first.
      lock.unlock();
      RunDue();
      return;
    }
    wake.notify_one();
    // A handler on the network's own thread would wait here for itself to finish.
    if (std::this_thread::get_id() == threadId) return;
    // Also waits out tasks that the raised events post for the same moment, since those are due at
    // once.
    idle.wait(lock, [&] { return stopped || (!running && !DueLocked()); });
  }

  // Whether the next load is filled: one draw per request, in request order.
  bool DrawFill() {
    std::lock_guard<std::mutex> guard(rngMutex);
    // Rates of 1 and 0 are settled without advancing the generator. In between, the draw lies in
    // [0, 1): at a rate of 0.25, a draw of 0.1 is filled and 0.6 is not.
    const double f = fill.load();
    if (f >= 1) return true;
    if (f <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(rng) < f;
  }

  void Present(const std::shared_ptr<TestAdShowing>& showing, const std::function<void()>& noScreen) {
    ShowHandler h;
    {
      // Copied under the lock and called outside it, so the handler can run without blocking
      // SetShowHandler.
      std::lock_guard<std::mutex> guard(handlerMutex);
      h = onShow;
    }
    if (h)
      h(showing);
    else
      noScreen();
  }

  // Atomic because setters and loads may run on different threads. The latency is read when a load
  // is posted, so a change affects later loads only.
  std::atomic<double> latency;
  std::atomic<double> fill;
  std::atomic<int> bannersShown{0};
  std::mutex rngMutex;
  std::mt19937 rng;
  std::mutex handlerMutex;
  ShowHandler onShow;

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;  // nothing due is left and no task runs
  bool running = false;
  const bool manualClock;
  const bool pumped;     // no thread: RunDue raises the events
  bool pumping = false;  // RunDue is on the stack
  double manualNow = 0;
  const Clock::time_point start;
  std::map<std::pair<double, uint64_t>, std::function<void()>> queue;
  uint64_t sequence = 0;
  bool stopped = false;
  std::thread thread;
  std::thread::id threadId;
};

namespace {

using Shared = TestAdClient::Shared;

// The loading half every format shares: a load supersedes the one before it; a load finishes after
// the latency, filled or not, on the network's thread; a shown advertisement has to load again.
class LoadState {
 public:
  // The number of this request and whether it is filled.
  std::pair<uint64_t, bool> Request(Shared& shared) {
    // Forgets the loaded advertisement at once, so IsLoaded is false for the whole of a reload.
    std::lock_guard<std::mutex> guard(_mutex);
    _loaded = false;
    return {++_generation, shared.DrawFill()};
  }
  // False when a later request superseded this one.
  bool Finish(uint64_t generation, bool filled) {
    std::lock_guard<std::mutex> guard(_mutex);
    // If request 2 comes before request 1 has ended, Finish(1) returns false and its caller raises
    // nothing; only Finish(2) sets the outcome.
    if (generation != _generation) return false;
    _loaded = filled;
    return true;
  }
  bool Loaded() const {
    std::lock_guard<std::mutex> guard(_mutex);
    return _loaded;
  }
  // Takes the loaded advertisement for a show: false when there is none.
  bool TakeForShow() {
    std::lock_guard<std::mutex> guard(_mutex);
    // Test and reset share one lock, so two shows cannot both take the same advertisement.
    if (!_loaded) return false;
    _loaded = false;
    return true;
  }
  void Cancel() {
    std::lock_guard<std::mutex> guard(_mutex);
    // Moves the number on without a new request, so the load under way can no longer finish.
    ++_generation;
    _loaded = false;
  }

 private:
  mutable std::mutex _mutex;
  uint64_t _generation = 0;
  bool _loaded = false;
};

// Instances must be held by a shared_ptr, as Load and Show derive their pointers from it. A
// pending load holds the advertisement weakly, a showing holds it strongly.
class TestRewardedAd final : public RewardedAd, public std::enable_shared_from_this<TestRewardedAd> {
 public:
  TestRewardedAd(std::shared_ptr<Shared> shared, std::string unitId)
      : _shared(std::move(shared)), _unitId(std::move(unitId)) {}

  // Stored without a lock but read on the network's thread, so the handlers belong in place before
  // the first Load.
  void SetHandlers(Handlers handlers) override { _handlers = std::move(handlers); }

  void Load(const AdRequest& /*request*/) override {
    const auto request = _state.Request(*_shared);
    const auto generation = request.first;
    const bool filled = request.second;
    std::weak_ptr<TestRewardedAd> weak = weak_from_this();
    _shared->Post(_shared->latency.load(), [weak, generation, filled] {
      auto self = weak.lock();  // an advertisement let go of raises nothing
      // Finish comes before any handler, so IsLoaded already answers for this load when `loaded`
      // is raised.
      if (!self || !self->_state.Finish(generation, filled)) return;
      if (filled) {
        if (self->_handlers.loaded) self->_handlers.loaded(*self);
      } else if (self->_handlers.failedToLoad) {
        self->_handlers.failedToLoad(*self, AdError{kTestAdNoFill});
      }
    });
  }

  bool IsLoaded() const override { return _state.Loaded(); }

  void Show() override {
    std::shared_ptr<TestRewardedAd> self = shared_from_this();
    // The load is spent from here on, even if there turns out to be no screen to show it on.
    if (!_state.TakeForShow()) {
      RaiseFailedToShow(kTestAdNotLoaded);
      return;
    }
    // The showing keeps the advertisement alive until its events are raised.
    TestAdShowing::Events events;
    // Posted and not called directly: the showing raises its events on the main thread with its
    // own mutex held, while the game's handlers are to run on the network's thread.
    events.opening = [self] {
      self->_shared->Post(0, [self] {
        if (self->_handlers.opening) self->_handlers.opening(*self);
      });
    };
    events.earnedReward = [self] {
      self->_shared->Post(0, [self] {
        if (self->_handlers.userEarnedReward) self->_handlers.userEarnedReward(*self, AdReward{"Reward", 1});
      });
    };
    events.closed = [self] {
      self->_shared->Post(0, [self] {
        if (self->_handlers.closed) self->_handlers.closed(*self);
      });
    };
    // The fallback may capture plain `this`, because Present calls it before returning and `self`
    // is still held here.
    _shared->Present(std::make_shared<TestAdShowing>(TestAdFormat::Rewarded, std::move(events)),
                     [this] { RaiseFailedToShow(kTestAdNoScreen); });
  }

  std::string Text() const override { return "TestRewardedAd(" + _unitId + ")"; }

 private:
  // Posted so that Show does not call a handler from within itself. Only the pointer to the
  // message is captured, so the text has to outlive the task.
  void RaiseFailedToShow(const char* message) {
    std::shared_ptr<TestRewardedAd> self = shared_from_this();
    _shared->Post(0, [self, message] {
      if (self->_handlers.failedToShow) self->_handlers.failedToShow(*self, AdError{message});
    });
  }

  std::shared_ptr<Shared> _shared;
  std::string _unitId;
  Handlers _handlers;
  LoadState _state;
};

// Follows the rewarded advertisement's rules for loading and lifetime, but has no reward event,
// and its handlers are not told which advertisement they concern.
class TestInterstitialAd final : public InterstitialAd, public std::enable_shared_from_this<TestInterstitialAd> {
 public:
  explicit TestInterstitialAd(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}

  void SetHandlers(AdViewHandlers handlers) override { _handlers = std::move(handlers); }

  void Load(const AdRequest& /*request*/) override {
    const auto request = _state.Request(*_shared);
    const auto generation = request.first;
    const bool filled = request.second;
    std::weak_ptr<TestInterstitialAd> weak = weak_from_this();
    _shared->Post(_shared->latency.load(), [weak, generation, filled] {
      auto self = weak.lock();
      if (!self || !self->_state.Finish(generation, filled)) return;
      if (filled) {
        if (self->_handlers.loaded) self->_handlers.loaded();
      } else if (self->_handlers.failedToLoad) {
        self->_handlers.failedToLoad(AdError{kTestAdNoFill});
      }
    });
  }

  bool IsLoaded() const override { return _state.Loaded(); }

  // An interstitial has no failed-to-show event: a show without one loaded is only logged.
  void Show() override {
    if (!_state.TakeForShow()) {
      mb::Log::Warning(std::string("[TestAdNetwork] Interstitial: ") + kTestAdNotLoaded);
      return;
    }
    // Held by the events below, so the advertisement lives until the showing and its posted events
    // are gone.
    std::shared_ptr<TestInterstitialAd> self = shared_from_this();
    TestAdShowing::Events events;
    events.opening = [self] {
      self->_shared->Post(0, [self] {
        if (self->_handlers.opening) self->_handlers.opening();
      });
    };
    events.closed = [self] {
      self->_shared->Post(0, [self] {
        if (self->_handlers.closed) self->_handlers.closed();
      });
    };
    _shared->Present(std::make_shared<TestAdShowing>(TestAdFormat::Interstitial, std::move(events)),
                     [] { mb::Log::Warning(std::string("[TestAdNetwork] Interstitial: ") + kTestAdNoScreen); });
  }

 private:
  std::shared_ptr<Shared> _shared;
  AdViewHandlers _handlers;
  LoadState _state;
};

// Has no Show: a filled load puts the banner on screen by itself. What is on screen is known to
// the component only as the count bannersShown, to which each view adds at most one.
class TestBannerView final : public BannerView, public std::enable_shared_from_this<TestBannerView> {
 public:
  explicit TestBannerView(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}
  // Gives back this view's share of the count if the owner lets go of it without Hide or Destroy.
  ~TestBannerView() override { SetShown(false); }

  void SetHandlers(AdViewHandlers handlers) override { _handlers = std::move(handlers); }

  void Load(const AdRequest& /*request*/) override {
    {
      std::lock_guard<std::mutex> guard(_mutex);
      // A destroyed view ignores loads without raising any event.
      if (_destroyed) return;
      // A new load undoes an earlier Hide. A banner already on screen stays there while the load
      // runs, and also if it is not filled.
      _hidden = false;
    }
    const auto request = _state.Request(*_shared);
    const auto generation = request.first;
    const bool filled = request.second;
    std::weak_ptr<TestBannerView> weak = weak_from_this();
    _shared->Post(_shared->latency.load(), [weak, generation, filled] {
      auto self = weak.lock();
      if (!self || !self->_state.Finish(generation, filled)) return;
      if (filled) {
        {
          std::lock_guard<std::mutex> guard(self->_mutex);
          // Hidden or destroyed since the request: the banner stays off the screen, though
          // `loaded` is still raised below.
          if (!self->_hidden && !self->_destroyed) self->SetShownLocked(true);
        }
        if (self->_handlers.loaded) self->_handlers.loaded();
      } else if (self->_handlers.failedToLoad) {
        self->_handlers.failedToLoad(AdError{kTestAdNoFill});
      }
    });
  }

  void Hide() override {
    std::lock_guard<std::mutex> guard(_mutex);
    _hidden = true;
    SetShownLocked(false);
  }

  void Destroy() override {
    // Cancels the pending load first. One that has already passed Finish is kept off the screen by
    // _destroyed.
    _state.Cancel();
    std::lock_guard<std::mutex> guard(_mutex);
    _destroyed = true;
    SetShownLocked(false);
  }

 private:
  void SetShown(bool shown) {
    std::lock_guard<std::mutex> guard(_mutex);
    SetShownLocked(shown);
  }
  void SetShownLocked(bool shown) {
    // Only a real change moves the count, so Hide followed by Destroy subtracts once.
    if (shown == _shown) return;
    _shown = shown;
    _shared->bannersShown += shown ? 1 : -1;
  }

  std::shared_ptr<Shared> _shared;
  AdViewHandlers _handlers;
  LoadState _state;
  std::mutex _mutex;
  bool _hidden = false, _destroyed = false, _shown = false;
};

// A number setting of the build settings, within [lo, hi]; `fallback` otherwise, with a log line.
double ReadNumber(const mb::Settings& s, const char* key, double fallback, double lo, double hi) {
  // A setting that is absent gives empty text and the fallback, without a log line.
  const std::string text = s.GetJson(key);
  if (text.empty()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be the number, so "0.5s" is refused at the "s". strtod also accepts "inf"
  // and "nan", which isfinite turns away.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
    mb::Log::Warning(std::string("[TestAdNetwork] Build setting \"") + key + "\" is not a number in [" +
                     std::to_string(lo) + ", " + std::to_string(hi) + "]: " + text + "; using " +
                     std::to_string(fallback));
    return fallback;
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

TestAdSettings TestAdSettings::Read(const std::string& assetDirectory) {
  TestAdSettings out;
  mb::Settings s;
  std::string error;
  const std::string path = (std::filesystem::path(assetDirectory) / "settings" / "build.json").string();
  if (!s.LoadFile(path, error)) {
    mb::Log::Warning("[TestAdNetwork] Build settings: " + error + "; using the default latency and fill");
    return out;
  }
  // The two settings are judged separately, so a bad latency does not cost a good fill rate.
  out.latencySeconds = ReadNumber(s, "testAdLatency", out.latencySeconds, 0, 60);
  out.fillRate = ReadNumber(s, "testAdFill", out.fillRate, 0, 1);
  return out;
}

void TestAdShowing::Open() {
  // Events are called with _mutex held, so they must not call back into the showing. The ones made
  // above only post a task.
  std::lock_guard<std::mutex> guard(_mutex);
  if (_opened) return;
  _opened = true;
  if (_events.opening) _events.opening();
}

void TestAdShowing::EarnReward() {
  std::lock_guard<std::mutex> guard(_mutex);
  // A reward counts only between Open and Close, and once, however often the caller asks.
  if (!_opened || _rewarded || _closed) return;
  _rewarded = true;
  if (_events.earnedReward) _events.earnedReward();
}

void TestAdShowing::Close() {
  std::lock_guard<std::mutex> guard(_mutex);
  if (_closed) return;
  // A showing closed before it was opened still raises opening and then closed, so a listener that
  // pauses on one and resumes on the other stays balanced.
  if (!_opened) {
    _opened = true;
    if (_events.opening) _events.opening();
  }
  _closed = true;
  if (_events.closed) _events.closed();
}

bool TestAdShowing::Rewarded() const {
  std::lock_guard<std::mutex> guard(_mutex);
  return _rewarded;
}

bool TestAdShowing::Closed() const {
  std::lock_guard<std::mutex> guard(_mutex);
  return _closed;
}

TestAdClient::TestAdClient(const TestAdSettings& settings) : _shared(std::make_shared<Shared>(settings)) {}

TestAdClient::~TestAdClient() { Shutdown(); }

void TestAdClient::Initialize(std::function<void(const AdapterStatusMap&)> onComplete) {
  // Posted like the other events, so onComplete runs on the network's thread, or in a later pump,
  // and not inside this call.
  _shared->Post(0, [onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(AdapterStatusMap{{kTestAdAdapter, AdapterStatus{1}}});
  });
}

std::shared_ptr<RewardedAd> TestAdClient::CreateRewardedAd(const std::string& unitId) {
  return std::make_shared<TestRewardedAd>(_shared, unitId);
}

std::shared_ptr<InterstitialAd> TestAdClient::CreateInterstitialAd(const std::string& /*unitId*/) {
  return std::make_shared<TestInterstitialAd>(_shared);
}

std::shared_ptr<BannerView> TestAdClient::CreateBannerView(const std::string& /*unitId*/, AdPosition /*position*/) {
  return std::make_shared<TestBannerView>(_shared);
}

void TestAdClient::SetShowHandler(ShowHandler handler) {
  std::lock_guard<std::mutex> guard(_shared->handlerMutex);
  _shared->onShow = std::move(handler);
}

void TestAdClient::SetLatency(double seconds) { _shared->latency = std::max(0.0, seconds); }
void TestAdClient::SetFillRate(double rate) { _shared->fill = std::clamp(rate, 0.0, 1.0); }
double TestAdClient::Latency() const { return _shared->latency.load(); }
double TestAdClient::FillRate() const { return _shared->fill.load(); }
bool TestAdClient::BannerShown() const { return _shared->bannersShown.load() > 0; }
std::thread::id TestAdClient::ThreadId() const { return _shared->threadId; }
void TestAdClient::Shutdown() { _shared->Stop(); }
// Pumped, a handler may destroy the client while its events are raised here: the run keeps the
// shared state alive.
void TestAdClient::AdvanceClock(double seconds) {
  const std::shared_ptr<Shared> keep = _shared;
  keep->AdvanceTo(seconds);
}
void TestAdClient::Pump() {
  const std::shared_ptr<Shared> keep = _shared;
  // With a thread of its own, the network raises its events there and this does nothing.
  if (keep->pumped) keep->RunDue();
}

// ---------------------------------------------------------------------------------------------------
// The component: the client of its world, and the screens the test advertisements are drawn on.

namespace {

mb::Color Hex(const char* text) {
  mb::Color c;
  mb::Color::FromHex(text, c);
  return c;
}

// Must be called once per object, as it adds the rectangle itself. With the default pivot and
// central anchors, `position` is the offset from the parent's centre.
mb::RectTransform* AddRect(mb::GameObject& g, mb::Vec2 anchorMin, mb::Vec2 anchorMax, mb::Vec2 position,
                           mb::Vec2 sizeDelta, mb::Vec2 pivot = {0.5f, 0.5f}) {
  auto* r = g.AddComponent<mb::RectTransform>();
  r->SetAnchors(anchorMin, anchorMax);
  r->pivot = pivot;
  r->anchoredPosition = position;
  r->sizeDelta = sizeDelta;
  return r;
}

mb::Label* AddLabel(mb::World& world, mb::GameObject& parent, const char* name, const std::string& text, float size,
                    mb::Color color, mb::Vec2 position, mb::Vec2 boxSize) {
  mb::GameObject* g = world.CreateGameObject(name, &parent.GetTransform());
  AddRect(*g, {0.5f, 0.5f}, {0.5f, 0.5f}, position, boxSize);
  auto* label = g->AddComponent<mb::Label>();
  label->text = text;
  label->fontSize = size;
  label->color = color;
  return label;
}

mb::Image* AddImage(mb::GameObject& g, const char* sprite, mb::Color color, bool sliced) {
  auto* image = g.AddComponent<mb::Image>();
  image->sprite = sprite;
  image->color = color;
  if (sliced) image->type = mb::ImageType::Sliced;
  return image;
}

constexpr const char* kPlum = "#6B4F86";
constexpr const char* kPink = "#F06C9B";
constexpr const char* kSky = "#8EC9F0";

}  // namespace

void TestAdNetwork::Describe(mb::TypeBuilder<TestAdNetwork>& t) {
  t.Field("countdownSeconds", &TestAdNetwork::_countdownSeconds);
  t.Field("interstitialClosableAfter", &TestAdNetwork::_interstitialClosableAfter);
  t.Field("sortOrder", &TestAdNetwork::_sortOrder);
  t.Field("bannerHeight", &TestAdNetwork::_bannerHeight);
}

TestAdNetwork::TestAdNetwork() = default;

TestAdNetwork::~TestAdNetwork() {
  // Covers a component destroyed without OnDestroy; after one, this second shutdown returns at
  // once.
  if (_client) _client->Shutdown();
}

void TestAdNetwork::Awake() {
  mb::World& world = GetWorld();
  TestAdSettings settings = TestAdSettings::Read(world.App().assetDirectory);
  // The clock is stepped by Update unless an override asks for real time. Overrides are applied
  // after the file and therefore win, with the same lower and upper bounds for the fill rate.
  settings.manualClock = true;
  if (const TestAdOverrides* o = world.Get<TestAdOverrides>()) {
    if (o->realTime) settings.manualClock = !*o->realTime;
    if (o->latencySeconds) settings.latencySeconds = std::max(0.0, *o->latencySeconds);
    if (o->fillRate) settings.fillRate = std::clamp(*o->fillRate, 0.0, 1.0);
    if (o->closesItself) _closesItself = *o->closesItself;
  }
  _client = std::make_unique<TestAdClient>(settings);
  // Show runs on the caller's thread; the showing starts on the main thread at the next Update.
  _client->SetShowHandler([this](std::shared_ptr<TestAdShowing> showing) {
    std::lock_guard<std::mutex> guard(_pendingMutex);
    // Closing it raises opening and closed but no reward, so the owner of the first advertisement
    // is not left waiting.
    if (_pending) _pending->Close();  // two shows in one frame: the first one is over unseen
    _pending = std::move(showing);
  });
  // Built before the client is provided to the world, so the screens exist by the time a user of
  // the client can ask for a show.
  BuildScreens();
  // A client the entry point or a test provided before the scene loaded stays the world's client.
  if (!world.Get<AdClient>()) world.Provide<AdClient>(_client.get());
  world.Provide<TestAdNetwork>(this);
}

void TestAdNetwork::OnDestroy() {
  mb::World& world = GetWorld();
  // Comes first because End restores the game's time scale, which would otherwise stay at zero.
  if (_showing) End();
  // Withdraws only what is still ours: another client or component may have been provided since.
  if (world.Get<AdClient>() == _client.get()) world.Provide<AdClient>(nullptr);
  if (world.Get<TestAdNetwork>() == this) world.Provide<TestAdNetwork>(nullptr);
  if (_client) {
    // The handler captures `this`, so it is taken out before the component goes.
    _client->SetShowHandler(nullptr);
    _client->Shutdown();
  }
}

void TestAdNetwork::BuildScreens() {
  mb::World& world = GetWorld();
  mb::Transform* self = &GetTransform();

  // The full-screen advertisement: an opaque backdrop that catches every touch, and a card.
  _adRoot = world.CreateGameObject("TestAd", self);
  _adCanvas = _adRoot->AddComponent<mb::Canvas>();
  _adCanvas->sortOrder = _sortOrder;
  _adRoot->AddComponent<mb::RectTransform>();
  mb::GameObject* backdrop = world.CreateGameObject("Backdrop", &_adRoot->GetTransform());
  backdrop->AddComponent<mb::RectTransform>()->Stretch();
  AddImage(*backdrop, "White", Hex("#D9ECF9"), false);

  mb::GameObject* card = world.CreateGameObject("Card", &_adRoot->GetTransform());
  AddRect(*card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1180});
  AddImage(*card, "Panel", mb::Color::White(), true);
  AddLabel(world, *card, "Title", "Test ad", 96, Hex(kPlum), {0, 440}, {800, 140});
  mb::GameObject* badge = world.CreateGameObject("Badge", &card->GetTransform());
  AddRect(*badge, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {380, 380});
  // The badge is decoration and lets touches through.
  AddImage(*badge, "Circle", Hex(kPink), false)->raycastTarget = false;
  _countdown = AddLabel(world, *badge, "Countdown", "", 110, mb::Color::White(), {0, 0}, {360, 200});
  _caption = AddLabel(world, *card, "Caption", "", 44, Hex(kPlum), {0, -200}, {780, 130});

  _closeButton = world.CreateGameObject("CloseButton", &card->GetTransform());
  AddRect(*_closeButton, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -430}, {560, 160});
  AddImage(*_closeButton, "Panel", Hex(kPink), true);
  auto* button = _closeButton->AddComponent<mb::Button>();
  button->onClick.AddListener([this](bool) { CloseAd(); });
  AddLabel(world, *_closeButton, "Text", "Close", 60, mb::Color::White(), {0, 0}, {520, 140})->raycastTarget = false;
  _closeButton->SetActive(false);
  // Both canvases are built once and start disabled; Begin, End and Update only switch them.
  _adCanvas->SetEnabled(false);

  // The banner strip along the bottom of the screen, above the screens and below the advertisement.
  _bannerRoot = world.CreateGameObject("TestBanner", self);
  _bannerCanvas = _bannerRoot->AddComponent<mb::Canvas>();
  _bannerCanvas->sortOrder = _sortOrder - 1;
  _bannerRoot->AddComponent<mb::RectTransform>();
  mb::GameObject* strip = world.CreateGameObject("Strip", &_bannerRoot->GetTransform());
  // Anchored to both bottom corners with its pivot at the bottom: no extra width means the full
  // width of the screen, and the strip rises _bannerHeight from the edge.
  AddRect(*strip, {0, 0}, {1, 0}, {0, 0}, {0, _bannerHeight}, {0.5f, 0});
  AddImage(*strip, "White", Hex(kSky), false);
  mb::GameObject* text = world.CreateGameObject("Text", &strip->GetTransform());
  text->AddComponent<mb::RectTransform>()->Stretch();
  auto* label = text->AddComponent<mb::Label>();
  label->text = "Test banner";
  label->fontSize = 56;
  label->color = mb::Color::White();
  _bannerCanvas->SetEnabled(false);
}

void TestAdNetwork::Update() {
  std::shared_ptr<TestAdShowing> next;
  {
    std::lock_guard<std::mutex> guard(_pendingMutex);
    // The move empties _pending, so a showing is begun once. Begin runs after the lock is
    // released, leaving a Show on another thread free to go on.
    next = std::move(_pending);
  }
  if (next) Begin(std::move(next));
  // Stepped: what is due by now has been raised (and its main-thread work queued) before going on.
  _client->AdvanceClock(GetTime().unscaledTime);
  _client->Pump();

  // Read after the clock has moved, so on the stepped clock a banner whose load ends in this frame
  // also appears in it.
  if (const bool banner = _client->BannerShown(); banner != _bannerShown) {
    _bannerShown = banner;
    _bannerCanvas->SetEnabled(banner);
  }

  if (!_showing) return;
  // Real time: the game's own stands still while the advertisement plays.
  const float dt = GetTime().unscaledDeltaTime;
  // With a countdown of 5 seconds, 4.9 elapsed leaves 0.1; the next frame of 0.2 would give -0.1,
  // which is held at 0 and ends the countdown.
  _elapsed += dt;
  _remaining = std::max(0.0f, _countdownSeconds - _elapsed);
  const bool rewarded = _showing->Format() == TestAdFormat::Rewarded;
  if (rewarded && _remaining <= 0 && !_showing->Rewarded()) {
    _showing->EarnReward();
    _caption->SetText("Reward earned!");
  }
  // An interstitial gets its close button only after a delay, whereas Begin shows it at once for a
  // rewarded one.
  if (!rewarded && _elapsed >= _interstitialClosableAfter && !_closeButton->ActiveSelf())
    _closeButton->SetActive(true);
  ShowCountdown();
  // Last, so the reward is earned before End closes the showing. Unless it closes itself, the
  // advertisement stays at 0 until the button is pressed.
  if (_remaining <= 0 && _closesItself) End();
}

void TestAdNetwork::Begin(std::shared_ptr<TestAdShowing> showing) {
  // Ending the previous showing first puts its time scale back. Otherwise the zero set for it
  // would be saved below as the game's own, and the game would stay stopped.
  if (_showing) End();
  _showing = std::move(showing);
  _elapsed = 0;
  _remaining = _countdownSeconds;
  // No countdown value equals -1, so ShowCountdown writes the text for the new showing even if the
  // last one ended on the same number.
  _shownSeconds = -1;
  mb::Time& time = GetWorld().GetTime();
  _savedTimeScale = time.timeScale;
  time.timeScale = 0;
  const bool rewarded = _showing->Format() == TestAdFormat::Rewarded;
  _caption->SetText(rewarded ? "Watch to the end for your reward" : "The game goes on in a moment");
  // A rewarded advertisement may be left at any moment, forgoing its reward.
  _closeButton->SetActive(rewarded);
  ShowCountdown();
  _adCanvas->SetEnabled(true);
  // Opened only once the screen is up and the game is stopped.
  _showing->Open();
}

void TestAdNetwork::ShowCountdown() {
  // Rounded up, so 4.2 shows 5 and 0.1 shows 1; 0 appears only when the time has run out.
  const int seconds = static_cast<int>(std::ceil(_remaining));
  // Sets the text once per second shown and not in each frame.
  if (seconds == _shownSeconds) return;
  _shownSeconds = seconds;
  _countdown->SetText(std::to_string(seconds));
}

void TestAdNetwork::CloseAd() {
  if (_showing) End();
}

// Needs a current showing; the callers check for one. Closing a rewarded advertisement early comes
// through here without EarnReward, so no reward is raised.
void TestAdNetwork::End() {
  std::shared_ptr<TestAdShowing> showing = std::move(_showing);
  // Cleared before Close, so the component no longer counts as showing when the closed event goes
  // out.
  _showing = nullptr;
  _adCanvas->SetEnabled(false);
  _closeButton->SetActive(false);
  // The game's time runs again before closed is raised, so its handlers find the game resumed.
  GetWorld().GetTime().timeScale = _savedTimeScale;
  showing->Close();
}

}  // namespace mallowby
