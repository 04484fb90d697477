// Web pages opened in the system's browser (the privacy policy). Implementations: the recording one,
// which headless runs and tests get, and the SDL one of the native game. The engine provides the
// current one to its world (world.Get<mb::ExternalLinks>()); a backend without a browser gives one
// that refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mb {

class ExternalLinks {
 public:
  virtual ~ExternalLinks() = default;

  // Hands `address` to the browser. Anything but an http(s) address is refused with one log line, so
  // that a bad setting can never launch a file or another program; false then, and when the system
  // could not open it.
  bool Open(std::string_view address);
  // "http://" or "https://" (any case) followed by a host, with no white space or control bytes.
  static bool IsWebAddress(std::string_view address);

 protected:
  // Only called with a web address.
  virtual bool Launch(const std::string& address) = 0;
};

// Keeps the addresses it was asked to open, in order, and opens nothing.
class RecordingExternalLinks final : public ExternalLinks {
 public:
  const std::vector<std::string>& Opened() const { return _opened; }
  void Clear() { _opened.clear(); }

 protected:
  bool Launch(const std::string& address) override;

 private:
  std::vector<std::string> _opened;
};

}  // namespace mb
