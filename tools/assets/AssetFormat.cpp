/*
 * Parses JSON into an order-keeping document and writes it back as text in one fixed layout.
 * FormatJsonText hands the root to WriteValue, which passes objects and arrays to their own
 * writers; those call WriteValue again for each child, so the recursion follows the nesting of the
 * document. Everything is appended to a single output string. A value never writes the comma or
 * newline that follows it: the container around it does, and the root's newline comes from
 * FormatJsonText.
 */
#include "tools/assets/AssetFormat.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace mb::assets {

namespace {

using Json = nlohmann::ordered_json;

// Plain decimals read best for the values scenes hold; outside this range the exponent form is the
// shorter and the clearer.
constexpr double kSmallestPlain = 1e-5;
// Also below 2^53, so a whole double under this limit converts to long long exactly.
constexpr double kLargestPlain = 1e15;

std::string ShortestChars(double value, std::chars_format format) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  // to_chars writes no terminating zero, so the string is built from the range it filled.
  return std::string(buffer, result.ptr);
}

// "1e+20" -> "1e20", "1e-07" -> "1e-7".
std::string TidyExponent(const std::string& text) {
  size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string out = text.substr(0, e + 1);
  size_t i = e + 1;
  if (text[i] == '+') {
    ++i;
  } else if (text[i] == '-') {
    out += '-';
    ++i;
  }
  while (i + 1 < text.size() && text[i] == '0') ++i;
  // The loop stops before the last digit, so an exponent always keeps one: "2.5e-07" leaves
  // "2.5e-" in `out` and "7" from here.
  return out + text.substr(i);
}

bool IsInlineScalar(const Json& j) { return !j.is_structured(); }

// `indent` belongs to the line the value starts on, and its closing bracket returns to it;
// `column` is how much of that line is already used; `comma` only serves to measure the line.
void WriteValue(const Json& j, size_t indent, size_t column, bool comma, std::string& out);

std::string ScalarText(const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_float:
      return FormatNumber(j.get<double>());
    case Json::value_t::number_integer:
      return std::to_string(j.get<long long>());
    // Integers skip FormatNumber because a double would round large ones: 9007199254740993 would
    // come out ending in 2.
    case Json::value_t::number_unsigned:
      return std::to_string(j.get<unsigned long long>());
    default:
      return j.dump();  // strings (escaped, UTF-8 kept), booleans, null
  }
}

void WriteArray(const Json& j, size_t indent, size_t column, bool comma, std::string& out) {
  if (j.empty()) {
    out += "[]";
    return;
  }
  bool allScalars = true;
  for (const auto& e : j) allScalars = allScalars && IsInlineScalar(e);
  if (allScalars) {
    std::string line = "[";
    for (size_t i = 0; i < j.size(); ++i) {
      if (i) line += ", ";
      line += ScalarText(j[i]);
    }
    line += "]";
    // With 20 columns used and a comma to follow, a 79-byte array just fits in 100; one of 80
    // wraps.
    if (column + line.size() + (comma ? 1 : 0) <= kLineWidth) {
      out += line;
      return;
    }
  }
  const std::string pad(indent + 2, ' ');
  out += "[\n";
  for (size_t i = 0; i < j.size(); ++i) {
    const bool more = i + 1 < j.size();
    out += pad;
    WriteValue(j[i], indent + 2, pad.size(), more, out);
    out += more ? ",\n" : "\n";
  }
  out += std::string(indent, ' ') + "]";
}

void WriteObject(const Json& j, size_t indent, std::string& out) {
  if (j.empty()) {
    out += "{}";
    return;
  }
  const std::string pad(indent + 2, ' ');
  out += "{\n";
  size_t left = j.size();
  for (const auto& [key, value] : j.items()) {
    const bool more = --left > 0;
    // Dumping the key as a JSON string quotes and escapes it.
    std::string head = pad + Json(key).dump() + ": ";
    out += head;
    WriteValue(value, indent + 2, head.size(), more, out);
    out += more ? ",\n" : "\n";
  }
  out += std::string(indent, ' ') + "}";
}

void WriteValue(const Json& j, size_t indent, size_t column, bool comma, std::string& out) {
  if (j.is_object())
    WriteObject(j, indent, out);
  else if (j.is_array())
    WriteArray(j, indent, column, comma, out);
  else
    out += ScalarText(j);
}

}  // namespace

std::string FormatNumber(double value) {
  if (!std::isfinite(value)) return "null";  // JSON has no text for these; the parser never makes one
  // Zero is settled before the whole-number branch, whose cast to long long would lose the sign.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0";
  const double magnitude = std::fabs(value);
  if (magnitude < kLargestPlain && std::trunc(value) == value) return std::to_string(static_cast<long long>(value));
  if (magnitude >= kSmallestPlain && magnitude < kLargestPlain) return ShortestChars(value, std::chars_format::fixed);
  return TidyExponent(ShortestChars(value, std::chars_format::scientific));
}

bool FormatJsonText(std::string_view text, std::string& out, std::string& error) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    std::string what = e.what();
    size_t tagEnd = what.find("] ");
    error = "not valid JSON (" + (tagEnd == std::string::npos ? what : what.substr(tagEnd + 2)) + ")";
    return false;
  }
  // Reached only after a successful parse, so a failure leaves `out` untouched.
  out.clear();
  WriteValue(doc, 0, 0, false, out);
  out += "\n";
  return true;
}

}  // namespace mb::assets
