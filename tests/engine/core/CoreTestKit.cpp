// The journal and the registration of the recording component.
#include "tests/engine/core/CoreTestKit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"

namespace mbtest {

// The static local is built on first use and shared by the whole test process, so a test must
// clear it before comparing.
std::vector<std::string>& Journal() {
  static std::vector<std::string> lines;
  return lines;
}

std::string JournalText() {
  std::string out;
  for (const auto& l : Journal()) out += (out.empty() ? "" : " ") + l;
  return out;
}

// The line is written before the callback runs, so hooks that the callback triggers appear after
// the one that caused them.
void TestRecorder::Note(const char* hook, const std::function<void(TestRecorder&)>& then) {
  Journal().push_back((label.empty() ? GetGameObject().Name() : label) + "." + hook);
  if (then) then(*this);
}

}  // namespace mbtest

void mbtest::TestRecorder::Describe(mb::TypeBuilder<TestRecorder>& t) { t.Field("label", &TestRecorder::label); }

void mbtest::RegisterTestRecorder() { mb::ComponentRegistry::Instance().Add<TestRecorder>("TestRecorder"); }
