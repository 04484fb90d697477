/*
 * Checks an address before a browser sees it: Open asks IsWebAddress, logs a refusal or the
 * opening, and passes only accepted text on to the Launch of the implementation in use.
 */
#include "engine/core/ExternalLinks.h"

#include <cctype>

#include "engine/core/Log.h"

namespace mb {

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool ExternalLinks::IsWebAddress(std::string_view address) {
  size_t rest = 0;
  if (StartsWithNoCase(address, "https://"))
    rest = 8;
  else if (StartsWithNoCase(address, "http://"))
    rest = 7;
  else
    return false;
  if (rest == address.size() || address[rest] == '/') return false;  // no host
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

bool ExternalLinks::Open(std::string_view address) {
  if (!IsWebAddress(address)) {
    Log::Warning("[ExternalLinks] Refused to open \"" + std::string(address) + "\": not an http(s) address");
    return false;
  }
  Log::Info("[ExternalLinks] Open " + std::string(address));
  return Launch(std::string(address));
}

bool RecordingExternalLinks::Launch(const std::string& address) {
  _opened.push_back(address);
  return true;
}

}  // namespace mb
