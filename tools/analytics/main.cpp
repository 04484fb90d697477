// mallowby-analytics: reports over analytics event files (the game's queue file, a collector's dump).
//
//   mallowby-analytics report FILE... [--svg OUT.svg]
// Prints the level funnel as a table; with --svg also draws it. Exits 1 with one line when a file
// cannot be read or the arguments are wrong.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/analytics/AnalyticsReport.h"

int main(int argc, char** argv) {
  const std::string usage = "usage: mallowby-analytics report FILE... [--svg OUT.svg]";
  if (argc < 3 || std::string(argv[1]) != "report") {
    std::cerr << usage << '\n';
    return 1;
  }
  std::vector<std::string> files;
  std::string svg;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--svg") {
      if (++i == argc) {
        std::cerr << usage << '\n';
        return 1;
      }
      svg = argv[i];
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << usage << '\n';
    return 1;
  }
  mallowby::tools::FunnelBuilder builder;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "[Analytics] Cannot read " << file << '\n';
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    builder.AddText(text.str());
  }
  const auto report = builder.Build();
  mallowby::tools::PrintTable(report, std::cout);
  if (!svg.empty()) {
    std::ofstream out(svg, std::ios::binary | std::ios::trunc);
    out << mallowby::tools::RenderSvg(report);
    if (!out) {
      std::cerr << "[Analytics] Cannot write " << svg << '\n';
      return 1;
    }
  }
  return 0;
}
