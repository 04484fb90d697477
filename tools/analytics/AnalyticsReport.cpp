/*
 * Turns lines of JSON events into counts per level and prints them as a table or draws them as an
 * SVG chart. AddText checks each line and files the event under its session and sequence number,
 * which sorts the events and drops repeats. Build then walks every session in that order to assign
 * events to levels; it leaves the builder unchanged, so more text can be added and the report
 * built again. PrintTable and RenderSvg read only the finished report.
 */
#include "tools/analytics/AnalyticsReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace mallowby::tools {

using Json = nlohmann::json;

void FunnelBuilder::AddText(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // With exceptions off, a malformed line parses to a discarded value, which fails is_object
    // below and counts as a bad line.
    const Json j = Json::parse(line, nullptr, false);
    // Each contains comes before its [], as reading a missing key of a const Json is undefined. A
    // negative or fractional seq is rejected.
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("session") ||
        !j["session"].is_string() || !j.contains("seq") || !j["seq"].is_number_unsigned()) {
      ++_badLines;
      continue;
    }
    const Json params = j.contains("params") && j["params"].is_object() ? j["params"] : Json::object();
    auto& session = _sessions[j["session"].get<std::string>()];
    const auto seq = j["seq"].get<unsigned long long>();
    // emplace keeps the event that came first; a later one with the same seq only raises the
    // count.
    if (!session.emplace(seq, Event{seq, j["name"].get<std::string>(), params.dump()}).second) ++_duplicates;
  }
}

FunnelReport FunnelBuilder::Build() const {
  FunnelReport report;
  report.duplicates = _duplicates;
  report.badLines = _badLines;
  report.sessions = static_cast<int>(_sessions.size());
  for (const auto& [id, events] : _sessions) {
    // While this is -1, before a level has started, advertisement events count as events but reach
    // no level.
    int current = -1;  // the level of the session's last "level_start"
    for (const auto& [seq, e] : events) {
      ++report.events;
      const Json params = Json::parse(e.paramsJson);
      // An event without an integer level_index belongs to the level in progress: after a
      // level_start with 3, a bare level_fail counts at 3.
      const int level = params.contains("level_index") && params["level_index"].is_number_integer()
                            ? params["level_index"].get<int>()
                            : current;
      if (e.name == "level_start") {
        current = level;
        if (level >= 0) ++report.levels[level].starts;
      } else if (e.name == "level_complete") {
        if (level >= 0) ++report.levels[level].completes;
      } else if (e.name == "level_fail") {
        if (level < 0) continue;
        LevelFunnel& f = report.levels[level];
        ++f.fails;
        if (params.contains("progress_rate") && params["progress_rate"].is_number()) {
          // Failures without a rate are left out of the mean: rates 0.4 and 0.6 among three
          // failures give 0.50.
          f.failProgressSum += params["progress_rate"].get<double>();
          ++f.failProgressCount;
        }
      } else if (e.name == "ad_offer" && current >= 0) {
        // Goes by current even if the event carries a level_index of its own.
        ++report.levels[current].adsOffered;
      } else if (e.name == "ad_complete" && current >= 0) {
        ++report.levels[current].adsWatched;
      }
    }
  }
  return report;
}

namespace {
std::string Progress(const LevelFunnel& f) {
  if (f.MeanFailProgress() < 0) return "-";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.2f", f.MeanFailProgress());
  return buf;
}
}  // namespace

void PrintTable(const FunnelReport& report, std::ostream& out) {
  const std::vector<std::string> heads = {"level",         "starts",      "completes",  "fails",
                                          "fail progress", "ads offered", "ads watched"};
  std::vector<std::vector<std::string>> rows;
  for (const auto& [level, f] : report.levels)
    rows.push_back({std::to_string(level), std::to_string(f.starts), std::to_string(f.completes),
                    std::to_string(f.fails), Progress(f), std::to_string(f.adsOffered), std::to_string(f.adsWatched)});
  std::vector<size_t> widths;
  for (const auto& h : heads) widths.push_back(h.size());
  for (const auto& r : rows)
    for (size_t i = 0; i < r.size(); ++i) widths[i] = std::max(widths[i], r[i].size());
  // setw holds for one output only, so it is set again for each cell.
  auto print = [&](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i)
      out << (i ? "  " : "") << std::setw(static_cast<int>(widths[i])) << cells[i];
    out << '\n';
  };
  print(heads);
  for (const auto& r : rows) print(r);
  out << report.events << " events of " << report.sessions << " sessions";
  if (report.duplicates) out << ", " << report.duplicates << " duplicates ignored";
  if (report.badLines) out << ", " << report.badLines << " lines that are not events skipped";
  out << '\n';
}

std::string RenderSvg(const FunnelReport& report) {
  // At least one group, so a report without levels still gets a plot area.
  const int groups = std::max<int>(1, static_cast<int>(report.levels.size()));
  const int left = 60, right = 60, top = 50, bottom = 60, plotH = 260, groupW = 72, barW = 18;
  const int width = left + groups * groupW + right, height = top + plotH + bottom;
  // Starts at 1 to keep the logarithm and the division below away from zero.
  int maxCount = 1;
  for (const auto& [level, f] : report.levels) maxCount = std::max({maxCount, f.starts, f.completes, f.fails});
  // A round top for the count axis: 1, 2 or 5 times a power of ten, in five steps.
  double step = std::pow(10.0, std::floor(std::log10(maxCount / 5.0 > 0 ? maxCount / 5.0 : 1)));
  // For a largest count of 4, 4 / 5 = 0.8 gives the power 0.1, and the multipliers give tops of
  // 0.5, 1, 2.5 and 5; 5 is the first to reach 4, so the step is 1.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * step * 5 >= maxCount) {
      step *= m;
      break;
    }
  const double axisMax = std::max(1.0, step * 5);
  // SVG's y grows downwards: 0 lies at 310, max at 50, and 4 of 5 at 50 + 260 - 208 = 102.
  auto y = [&](double v, double max) { return top + plotH - v / max * plotH; };

  std::ostringstream s;
  s << std::fixed << std::setprecision(1);
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
    << "\" viewBox=\"0 0 " << width << ' ' << height << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  s << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  s << "<text x=\"" << left << "\" y=\"22\" font-size=\"16\" font-weight=\"bold\">Level funnel</text>\n";
  // Legend.
  const char* names[] = {"starts", "completes", "fails"};
  const char* colours[] = {"#4a7bd0", "#3fa34d", "#d0463c"};
  for (int i = 0; i < 3; ++i) {
    const int x = left + 140 + i * 95;
    s << "<rect x=\"" << x << "\" y=\"12\" width=\"12\" height=\"12\" fill=\"" << colours[i] << "\"/>"
      << "<text x=\"" << x + 16 << "\" y=\"22\">" << names[i] << "</text>\n";
  }
  s << "<line x1=\"" << left + 425 << "\" y1=\"18\" x2=\"" << left + 445 << "\" y2=\"18\" stroke=\"#e08a00\" "
    << "stroke-width=\"2.5\"/><text x=\"" << left + 450 << "\" y=\"22\">fail progress</text>\n";
  // Axes and grid.
  for (int i = 0; i <= 5; ++i) {
    // One grid line serves both axes: i fifths of the top count at the left, i * 20 % at the
    // right.
    const double v = axisMax * i / 5, yy = y(v, axisMax);
    s << "<line x1=\"" << left << "\" y1=\"" << yy << "\" x2=\"" << width - right << "\" y2=\"" << yy
      << "\" stroke=\"#e4e4e4\"/>";
    s << "<text x=\"" << left - 6 << "\" y=\"" << yy + 4 << "\" text-anchor=\"end\">" << static_cast<long long>(v)
      << "</text>";
    s << "<text x=\"" << width - right + 6 << "\" y=\"" << yy + 4 << "\">" << i * 20 << "%</text>\n";
  }
  s << "<line x1=\"" << left << "\" y1=\"" << top + plotH << "\" x2=\"" << width - right << "\" y2=\"" << top + plotH
    << "\" stroke=\"#333\"/>\n";
  s << "<text x=\"" << left + groups * groupW / 2 << "\" y=\"" << height - 14 << "\" text-anchor=\"middle\">level</text>\n";
  s << "<text transform=\"translate(16 " << top + plotH / 2 << ") rotate(-90)\" text-anchor=\"middle\">runs</text>\n";
  // Bars and the progress line.
  std::string points;
  // Groups stand by position, not by level number: levels 0 and 5 alone are drawn side by side.
  int g = 0;
  for (const auto& [level, f] : report.levels) {
    // Three bars of 18 in a group of 72 leave 9 on either side, so the first group's bars start at
    // 69.
    const int x0 = left + g * groupW + (groupW - 3 * barW) / 2;
    const int counts[] = {f.starts, f.completes, f.fails};
    for (int i = 0; i < 3; ++i) {
      const double yy = y(counts[i], axisMax);
      s << "<rect class=\"" << names[i] << "\" x=\"" << x0 + i * barW << "\" y=\"" << yy << "\" width=\"" << barW - 2
        << "\" height=\"" << top + plotH - yy << "\" fill=\"" << colours[i] << "\"><title>level " << level << ": "
        << counts[i] << ' ' << names[i] << "</title></rect>\n";
    }
    const double cx = left + g * groupW + groupW / 2.0;
    s << "<text x=\"" << cx << "\" y=\"" << top + plotH + 18 << "\" text-anchor=\"middle\">" << level << "</text>\n";
    // A level without progress gets no point, and the line joins its neighbours directly.
    if (f.MeanFailProgress() >= 0) {
      const double py = y(f.MeanFailProgress(), 1.0);
      points += (points.empty() ? "" : " ") + std::to_string(cx) + "," + std::to_string(py);
      s << "<circle class=\"progress\" cx=\"" << cx << "\" cy=\"" << py << "\" r=\"4\" fill=\"#e08a00\"><title>level "
        << level << ": mean fail progress " << Progress(f) << "</title></circle>\n";
    }
    ++g;
  }
  // Written after the bars, so the line is painted over them.
  if (!points.empty())
    s << "<polyline points=\"" << points << "\" fill=\"none\" stroke=\"#e08a00\" stroke-width=\"2.5\"/>\n";
  s << "</svg>\n";
  return s.str();
}

}  // namespace mallowby::tools
