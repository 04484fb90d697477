// Reads "--flag value" command lines for the entry points: each value reader consumes the next
// argument and, on bad input, leaves one error naming the flag.
#pragma once

#include <cstdint>
#include <string>

namespace mb {

class ArgReader {
 public:
  ArgReader(int argc, char** argv) : _argc(argc), _argv(argv) {}

  // The next flag, or false at the end.
  bool Next();
  const std::string& Flag() const { return _flag; }
  bool Is(const char* flag) const { return _flag == flag; }

  bool Value(std::string& out);
  // A whole non-negative number (no sign, nothing after it).
  bool Count(uint64_t& out);
  bool Float(float& out);
  // "WIDTHxHEIGHT" with both sides in [min, max].
  bool Size(int& width, int& height, int min, int max);

  // Records an error for the current flag; always false.
  bool Fail(const std::string& message);
  const std::string& Error() const { return _error; }

 private:
  int _argc;
  char** _argv;
  int _index = 0;
  std::string _flag;
  std::string _error;
};

}  // namespace mb
