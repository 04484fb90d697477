// Fixture of the naming check: names the rules accept, among them those a protocol fixes (the
// coroutine promise and awaiter, range-for, Google Benchmark's functions). Must give no warning.
#include <coroutine>

struct Task {
  struct promise_type {
    Task get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() {}
  };
};

struct Pause {
  bool await_ready() const noexcept { return true; }
  void await_suspend(std::coroutine_handle<>) noexcept {}
  void await_resume() const noexcept {}
};

class Shelf {
 public:
  int count = 0;
  const int* begin() const { return _items; }
  const int* end() const { return _items + 2; }
  int Total() const { return _items[0] + _items[1]; }

 private:
  int _items[2] = {1, 2};
};

namespace benchmark {
class State;
}
void BM_ShelfTotal(benchmark::State&) {}

Task Run() {
  co_await Pause{};
  int localSum = 0;
  for (int item : Shelf{}) localSum += item;
  (void)localSum;
}
