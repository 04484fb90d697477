// The canonical layout of scene and prefab files, so that every asset reads the same and a diff shows
// only what an author changed:
//   - two-space indentation, a final newline, nothing else trailing;
//   - objects one key per line, keys in the order the author wrote them (never sorted);
//   - arrays of numbers, strings, booleans and nulls on one line when that line fits in kLineWidth
//     (vectors and colours: "position": [12, 0, 0]); other arrays one element per line;
//   - numbers as the shortest text that reads back to the same double; whole numbers without a
//     fraction, negative zero as "-0.0" (so its sign survives a round trip).
// The layout is a pure function of the document's meaning and key order, so formatting is idempotent.
#pragma once

#include <string>
#include <string_view>

namespace mb::assets {

// Lines longer than this wrap their arrays one element per line.
inline constexpr size_t kLineWidth = 100;

// The text of one number in the canonical layout.
std::string FormatNumber(double value);

// Parses `text` and writes its canonical layout to `out`. False, with `error` set (a message with the
// line and column, without the file name), when the text is not valid JSON.
bool FormatJsonText(std::string_view text, std::string& out, std::string& error);

}  // namespace mb::assets
