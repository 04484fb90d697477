// Reactive values: event streams (every push is published) and observable values (a new subscriber
// gets the current value at once, then every assignment that changes it).
//
// Contract: publication is synchronous and in subscription order. A subscriber may subscribe,
// unsubscribe (itself or others) or publish again while a publication runs; subscribers added during a
// publication do not receive that publication. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace mb {

// The payload of streams that carry nothing but the event.
struct Unit {
  constexpr bool operator==(const Unit&) const = default;
};

namespace detail {
class SubscriptionOwner {
 public:
  virtual ~SubscriptionOwner() = default;
  virtual void Unsubscribe(uint64_t id) = 0;
};
}  // namespace detail

// A handle to one subscription. Copyable; dropping it does not end the subscription; Dispose() does,
// and so does the DisposeBag (or object) it was added to.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::SubscriptionOwner> owner, uint64_t id)
      : _owner(std::move(owner)), _id(id) {}
  void Dispose() {
    if (auto o = _owner.lock()) o->Unsubscribe(_id);
    _owner.reset();
  }
  // Ends this subscription with `owner`: a DisposeBag, or anything exposing Disposables()
  // (game objects and components; the subscription then ends when the object is destroyed).
  template <class Owner>
  Subscription& AddTo(Owner& owner);

 private:
  std::weak_ptr<detail::SubscriptionOwner> _owner;
  uint64_t _id = 0;
};

class DisposeBag {
 public:
  DisposeBag() = default;
  DisposeBag(const DisposeBag&) = delete;
  DisposeBag& operator=(const DisposeBag&) = delete;
  ~DisposeBag() { Dispose(); }
  void Add(Subscription s) { _items.push_back(std::move(s)); }
  void Dispose() {
    auto items = std::move(_items);
    _items.clear();
    for (auto& s : items) s.Dispose();
  }
  DisposeBag& Disposables() { return *this; }
  size_t Size() const { return _items.size(); }

 private:
  std::vector<Subscription> _items;
};

template <class Owner>
Subscription& Subscription::AddTo(Owner& owner) {
  owner.Disposables().Add(*this);
  return *this;
}

namespace detail {

template <class T>
class StreamCore final : public SubscriptionOwner, public std::enable_shared_from_this<StreamCore<T>> {
 public:
  using Fn = std::function<void(const T&)>;

  uint64_t Add(Fn fn) {
    uint64_t id = ++_nextId;
    _entries.push_back(std::make_unique<Entry>(Entry{id, std::move(fn), true}));
    return id;
  }

  void Unsubscribe(uint64_t id) override {
    for (auto& e : _entries)
      if (e->id == id && e->alive) {
        e->alive = false;
        // Outside a publication the captures are released at once. During one, the subscriber
        // may be the one running (disposing itself), so its function lives until the publication
        // ends and the entry is compacted away.
        if (_publishing == 0) e->fn = nullptr;
        _dead++;
        break;
      }
    Compact();
  }

  void Publish(const T& value) {
    auto keep = this->shared_from_this();  // a subscriber may drop the last owner of this stream
    ++_publishing;
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
      Entry* e = _entries[i].get();  // entries are stable: pushing new ones only moves pointers
      if (e->alive) e->fn(value);
    }
    --_publishing;
    Compact();
  }

  size_t Count() const { return _entries.size() - _dead; }

 private:
  struct Entry {
    uint64_t id;
    Fn fn;
    bool alive;
  };
  void Compact() {
    if (_publishing > 0 || _dead == 0) return;
    std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
    _dead = 0;
  }
  std::vector<std::unique_ptr<Entry>> _entries;
  uint64_t _nextId = 0;
  int _publishing = 0;
  size_t _dead = 0;
};

}  // namespace detail

// A read-only view of a stream: subscribe, filter, skip. Cheap to copy.
template <class T>
class Stream {
 public:
  using Fn = std::function<void(const T&)>;
  using SubscribeFn = std::function<Subscription(Fn)>;

  Stream() = default;
  explicit Stream(SubscribeFn subscribe) : _subscribe(std::move(subscribe)) {}

  Subscription Subscribe(Fn fn) const { return _subscribe ? _subscribe(std::move(fn)) : Subscription{}; }
  // For payload-free streams and callers that ignore the payload.
  Subscription Subscribe(std::function<void()> fn) const
    requires(!std::is_same_v<T, void>)
  {
    return Subscribe(Fn([f = std::move(fn)](const T&) { f(); }));
  }

  // Publishes only values for which `pred` is true.
  Stream<T> Where(std::function<bool(const T&)> pred) const {
    auto src = _subscribe;
    return Stream<T>([src, pred](Fn fn) {
      return src([pred, fn = std::move(fn)](const T& v) {
        if (pred(v)) fn(v);
      });
    });
  }

  // Drops the first `count` values of each subscription (an observable's current value is the first).
  Stream<T> Skip(int count) const {
    auto src = _subscribe;
    return Stream<T>([src, count](Fn fn) {
      auto left = std::make_shared<int>(count);
      return src([left, fn = std::move(fn)](const T& v) {
        if (*left > 0) {
          --*left;
          return;
        }
        fn(v);
      });
    });
  }

 private:
  SubscribeFn _subscribe;
};

// An event stream: publishes every push.
template <class T = Unit>
class Subject {
 public:
  using Fn = std::function<void(const T&)>;

  Subject() : _core(std::make_shared<detail::StreamCore<T>>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& value) { _core->Publish(value); }
  void OnNext()
    requires std::is_same_v<T, Unit>
  {
    _core->Publish(Unit{});
  }

  Subscription Subscribe(Fn fn) {
    uint64_t id = _core->Add(std::move(fn));
    return Subscription(_core, id);
  }
  Subscription Subscribe(std::function<void()> fn) {
    return Subscribe(Fn([f = std::move(fn)](const T&) { f(); }));
  }

  Stream<T> AsStream() const {
    std::weak_ptr<detail::StreamCore<T>> weak = _core;
    return Stream<T>([weak](Fn fn) {
      auto core = weak.lock();
      if (!core) return Subscription{};
      uint64_t id = core->Add(std::move(fn));
      return Subscription(core, id);
    });
  }
  Stream<T> Where(std::function<bool(const T&)> pred) const { return AsStream().Where(std::move(pred)); }

  size_t SubscriberCount() const { return _core->Count(); }

 private:
  std::shared_ptr<detail::StreamCore<T>> _core;
};

// An observable value.
template <class T>
class Observable {
 public:
  using Fn = std::function<void(const T&)>;

  Observable() : _state(std::make_shared<State>()) {}
  explicit Observable(T initial) : _state(std::make_shared<State>()) { _state->value = std::move(initial); }
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& Value() const { return _state->value; }
  // Publishes only when the value changes.
  void SetValue(const T& v) {
    if (_state->value == v) return;
    _state->value = v;
    T copy = _state->value;  // subscribers may assign again; each sees the value it was called for
    _state->core->Publish(copy);
  }
  Observable& operator=(const T& v) {
    SetValue(v);
    return *this;
  }
  // Publishes the current value to every subscriber even if nothing changed.
  void ForceNotify() {
    T copy = _state->value;
    _state->core->Publish(copy);
  }

  Subscription Subscribe(Fn fn) { return SubscribeTo(_state, std::move(fn)); }
  Subscription Subscribe(std::function<void()> fn) {
    return Subscribe(Fn([f = std::move(fn)](const T&) { f(); }));
  }
  Stream<T> AsStream() const {
    std::weak_ptr<State> weak = _state;
    return Stream<T>([weak](Fn fn) {
      auto s = weak.lock();
      if (!s) return Subscription{};
      return SubscribeTo(s, std::move(fn));
    });
  }
  Stream<T> Where(std::function<bool(const T&)> pred) const { return AsStream().Where(std::move(pred)); }

  size_t SubscriberCount() const { return _state->core->Count(); }

 private:
  struct State {
    T value{};
    std::shared_ptr<detail::StreamCore<T>> core = std::make_shared<detail::StreamCore<T>>();
  };
  static Subscription SubscribeTo(const std::shared_ptr<State>& s, Fn fn) {
    // Registered before the first call so that the subscriber may dispose itself from inside it.
    auto shared = std::make_shared<Fn>(std::move(fn));
    uint64_t id = s->core->Add([shared](const T& v) { (*shared)(v); });
    Subscription sub(s->core, id);
    T current = s->value;
    (*shared)(current);
    return sub;
  }
  std::shared_ptr<State> _state;
};

}  // namespace mb
