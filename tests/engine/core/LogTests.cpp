// Log levels and sinks.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

// The inner block limits the sink's registration: the five lines logged inside it are kept, and
// the one logged after it closes must not arrive. The sink itself lives on, so its entries can
// still be read.
TEST(Log, MemorySinkKeepsEveryLevelInOrderUntilRemoved) {
  mb::MemorySink sink;
  {
    mb::ScopedLogSink scope(sink);
    mb::Log::Debug("[Test] d");
    mb::Log::Info("[Test] i");
    mb::Log::Warning("[Test] w");
    mb::Log::Error("[Boot] Unable to load [Manager]");
    mb::Log::Write(mb::LogLevel::Error, "[Test] e2");
  }
  mb::Log::Error("[Test] after the scope");
  auto entries = sink.Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].level, mb::LogLevel::Debug);
  EXPECT_EQ(entries[0].line, "[Test] d");
  EXPECT_EQ(entries[2].level, mb::LogLevel::Warning);
  // One error comes from Error and one from Write with an explicit level, so both routes must
  // count alike.
  EXPECT_EQ(sink.Count(mb::LogLevel::Error), 2u);
  EXPECT_EQ(sink.Count(mb::LogLevel::Info), 1u);
  EXPECT_TRUE(sink.Contains("[Boot] Unable to load [Manager]"));
  EXPECT_FALSE(sink.Contains("after the scope"));
  // Five lines were kept and the "[Boot]" one lacks the tag, which leaves four.
  EXPECT_EQ(sink.CountContaining("[Test]"), 4u);
  EXPECT_STREQ(mb::LogLevelName(mb::LogLevel::Warning), "warning");
  sink.Clear();
  EXPECT_TRUE(sink.Entries().empty());
}

TEST(Log, EverySinkReceivesEachLine) {
  mb::MemorySink a, b;
  mb::ScopedLogSink sa(a), sb(b);
  mb::Log::SetStderrEnabled(false);
  mb::Log::Info("[Test] both");
  // The switch is static and outlasts this test; left off, the stderr capture in the next test
  // would come back empty.
  mb::Log::SetStderrEnabled(true);
  EXPECT_EQ(a.CountContaining("both"), 1u);
  EXPECT_EQ(b.CountContaining("both"), 1u);
}

// Lines carry outside text: a line break in it must not start a forged line, a zero byte must not end
// the line early, and non-ASCII text is no control byte.
TEST(Log, ControlBytesReachEverySinkEscapedOnOneLine) {
  using namespace std::string_literals;
  struct Case {
    // Backslashes already in the text pass through unchanged. The row with a zero byte needs the s
    // suffix, since a plain literal would end at that byte.
    std::string in, out;
  } cases[] = {
      {"[Test] plain \\ text", "[Test] plain \\ text"},
      {"[Test] x\nerror: forged", "[Test] x\\nerror: forged"},
      {"[Test] a\r\tb", "[Test] a\\r\\tb"},
      {"[Test] file\0name.json end"s, "[Test] file\\x00name.json end"},
      {"[Test] \x1b[2J\x7f", "[Test] \\x1b[2J\\x7f"},
      {"[Test] del\x7f inside a word", "[Test] del\\x7f inside a word"},
      {"[Test] Ni\xc3\xb1o \xe2\x9c\x93", "[Test] Ni\xc3\xb1o \xe2\x9c\x93"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.out);
    mb::MemorySink sink;
    mb::ScopedLogSink scope(sink);
#if !defined(__EMSCRIPTEN__)  // node's standard error cannot be redirected to be captured
    ::testing::internal::CaptureStderr();
#endif
    mb::Log::Warning(k.in);
#if !defined(__EMSCRIPTEN__)
    // Ends this round's capture, as gtest allows only one at a time.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "warning: " + k.out + "\n");
#endif
    auto entries = sink.Entries();
    // A line break in the text must not split it into two entries.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].line, k.out);
  }
}

}  // namespace
