// mallowby-analytics report over two sessions: the second's file holds an event delivered twice and
// a line that is not an event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/analytics/AnalyticsReport.h"

namespace {

// Binary mode keeps the bytes as they are, for the comparison of the written chart. A file that
// cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One builder takes both files, so duplicates and bad lines add up across them.
mallowby::tools::FunnelReport Fixture() {
  mallowby::tools::FunnelBuilder builder;
  for (const char* name : {"/session-a.jsonl", "/session-b.jsonl"})
    builder.AddText(Read(std::string(MB_ANALYTICS_FIXTURE_DIR) + name));
  return builder.Build();
}

TEST(AnalyticsReport, TheTableCountsEachLevelsRunsFailProgressAndAdvertisements) {
  std::ostringstream out;
  mallowby::tools::PrintTable(Fixture(), out);
  EXPECT_EQ(out.str(),
            "level  starts  completes  fails  fail progress  ads offered  ads watched\n"
            "    0       4          2      2           0.50            1            0\n"
            "    1       2          1      1           0.80            1            1\n"
            "16 events of 2 sessions, 1 duplicates ignored, 1 lines that are not events skipped\n");
}

// The heights of the bars of one series, level by level.
std::vector<double> Heights(const std::string& svg, const std::string& series) {
  std::vector<double> h;
  // Relies on RenderSvg writing class first in a bar's rect; the background and legend rects have
  // no class and do not match.
  const std::regex bar("<rect class=\"" + series + "\"[^>]* height=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it)
    h.push_back(std::stod((*it)[1]));
  return h;
}

TEST(AnalyticsReport, TheChartDrawsBarsInProportionAndTheFailProgressAsALine) {
  const std::string svg = mallowby::tools::RenderSvg(Fixture());
  const auto starts = Heights(svg, "starts"), completes = Heights(svg, "completes"), fails = Heights(svg, "fails");
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(completes.size(), 2u);
  ASSERT_EQ(fails.size(), 2u);
  EXPECT_GT(starts[0], 0);
  // Level 0 has 4 starts and level 1 has 2. On a count axis up to 5 and 260 high the bars are 208
  // and 104; the 2 completes of level 0 give 104 as well.
  EXPECT_DOUBLE_EQ(starts[1] * 2, starts[0]);
  EXPECT_DOUBLE_EQ(completes[0], starts[1]);
  EXPECT_DOUBLE_EQ(fails[1] * 2, fails[0]);
  // The progress axis spans the plot (260 high, from y 50): 0.5 at 180, 0.8 at 102.
  EXPECT_NE(svg.find("<circle class=\"progress\" cx=\"96.0\" cy=\"180.0\""), std::string::npos) << svg;
  // Each group is 72 wide after a left margin of 60, so the centres lie at 60 + 36 = 96 and 60 +
  // 72 + 36 = 168.
  EXPECT_NE(svg.find("<circle class=\"progress\" cx=\"168.0\" cy=\"102.0\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<polyline points=\""), std::string::npos);
}

TEST(AnalyticsReport, TheCommandPrintsTheTableAndWritesTheChart) {
  mbtest::TempDir dir;
  const std::string svg = dir.Str() + "/funnel.svg", out = dir.Str() + "/out.txt";
  const std::string fixture = MB_ANALYTICS_FIXTURE_DIR;
  const std::string cmd = std::string(MB_ANALYTICS_TOOL) + " report " + fixture + "/session-a.jsonl " + fixture +
                          "/session-b.jsonl --svg " + svg + " > " + out;
  // std::system goes through the shell, which does the redirection into out.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Read(out).rfind("level  starts", 0), 0u);
  EXPECT_EQ(Read(svg), mallowby::tools::RenderSvg(Fixture()));
  // The fresh directory holds no missing.jsonl, so the tool must fail; its message is dropped and
  // only the exit status counts.
  EXPECT_NE(std::system((std::string(MB_ANALYTICS_TOOL) + " report " + dir.Str() + "/missing.jsonl 2>/dev/null").c_str()), 0);
}

}  // namespace
