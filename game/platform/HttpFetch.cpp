// The browser's HTTP transport: emscripten_fetch into memory, nothing cached or persisted.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "game/platform/HttpTransport.h"

namespace mallowby {

namespace {

// Lives on the heap because the fetch goes on after StartHttpRequest returns, and the body and
// header pointers in its attributes point in here. The fetch carries it as userData until Finish
// takes it back.
struct Pending {
  HttpRequest request;
  std::function<void(HttpResponse)> done;
  std::string headerType;  // "Content-Type"
  // Name, value and the null that ends the list.
  const char* headers[3] = {nullptr, nullptr, nullptr};
};

// Both outcomes end here, and the status decides before the callback's kind does: a 404 reported
// through OnError still reads "HTTP status 404", and the transport's own text is used only when
// the status is 0.
void Finish(emscripten_fetch_t* fetch, bool transportOk) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(fetch->userData));
  HttpResponse r;
  r.status = fetch->status;
  if (!transportOk && r.status == 0) {
    r.error = fetch->statusText[0] ? std::string(fetch->statusText) : std::string("no answer from the server");
  } else if (r.status < 200 || r.status >= 300) {
    r.error = "HTTP status " + std::to_string(r.status);
  } else if (static_cast<size_t>(fetch->numBytes) > p->request.maxBytes) {
    r.error = "the answer is larger than " + std::to_string(p->request.maxBytes) + " bytes";
  } else {
    r.ok = true;
    r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  }
  // Closing frees fetch->data, so it must come after the body is copied.
  emscripten_fetch_close(fetch);
  if (p->done) p->done(std::move(r));
}

void OnSuccess(emscripten_fetch_t* fetch) { Finish(fetch, true); }
void OnError(emscripten_fetch_t* fetch) { Finish(fetch, false); }

}  // namespace

void StartHttpRequest(HttpRequest request, std::function<void(HttpResponse)> done) {
  auto p = std::make_unique<Pending>();
  p->request = std::move(request);
  p->done = std::move(done);
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const std::string& method = p->request.method;
  // "GET" copies 4 bytes, its terminator included. A longer name is cut before the array's last
  // byte, which the init call left zero.
  std::memcpy(attr.requestMethod, method.c_str(), std::min(method.size() + 1, sizeof(attr.requestMethod) - 1));
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(p->request.connectTimeoutMs, p->request.totalTimeoutMs));
  if (!p->request.contentType.empty()) {
    p->headerType = p->request.contentType;
    p->headers[0] = "Content-Type";
    p->headers[1] = p->headerType.c_str();
    attr.requestHeaders = p->headers;
  }
  if (method == "POST") {
    attr.requestData = p->request.body.data();
    attr.requestDataSize = p->request.body.size();
  }
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  // From here the callbacks own the object; a unique_ptr kept here would free the body while it is
  // being sent.
  Pending* raw = p.release();
  attr.userData = raw;
  const std::string url = raw->request.url;
  if (!emscripten_fetch(&attr, url.c_str())) {
    // Without a fetch no callback will come, so ownership is taken back and the failure reported
    // here.
    std::unique_ptr<Pending> owned(raw);
    HttpResponse r;
    r.error = "the request could not be started";
    if (owned->done) owned->done(std::move(r));
  }
}

}  // namespace mallowby
