// One HTTP request with a callback for its end, for the builds whose network calls cannot block (the
// browser: emscripten_fetch). The native clients reach libcurl directly on their own threads with the
// same options; this carries the same time-outs and size cap.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace mallowby {

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::string body;         // sent with POST
  std::string contentType;  // of `body`; empty: none sent
  // The browser has no separate connect phase to time: the whole request ends within the longer of
  // the two.
  long connectTimeoutMs = 2000;
  long totalTimeoutMs = 4000;
  size_t maxBytes = 256 * 1024;  // a longer answer is a failure
};

struct HttpResponse {
  bool ok = false;  // a 2xx status within the cap
  long status = 0;  // 0: no answer (refused, timed out, aborted)
  std::string body;
  std::string error;  // why not ok
};

// Starts `request`; `done` runs once, from a later turn of the browser's event loop on the main
// thread. Only in builds that have the transport (the browser's).
void StartHttpRequest(HttpRequest request, std::function<void(HttpResponse)> done);

}  // namespace mallowby
