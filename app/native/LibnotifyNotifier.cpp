// libnotify by dlopen: the C entry points the notifier uses, declared with their C types.
#include "app/native/LibnotifyNotifier.h"

#include <dlfcn.h>

#include "engine/core/Log.h"

namespace mbapp {

// Entry points looked up in libnotify at run time. The first Show has Load fill this table, and
// each notification shown stays referenced in _shown until CloseAll or the destructor releases it.
struct LibnotifyNotifier::Api {
  void* handle = nullptr;
  int (*init)(const char*) = nullptr;
  void (*uninit)() = nullptr;
  void* (*create)(const char*, const char*, const char*) = nullptr;
  int (*show)(void*, void**) = nullptr;
  int (*close)(void*, void**) = nullptr;
  void (*unref)(void*) = nullptr;
};

namespace {
// The cast takes its type from `out`, so nothing checks the signature: each field's type must
// match the C function.
template <class F>
bool Bind(void* handle, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  return out != nullptr;
}
}  // namespace

// Only the first call tries; a failure is remembered, and later calls return false without another
// log line.
bool LibnotifyNotifier::Load() {
  if (_tried) return _api != nullptr;
  _tried = true;
  void* handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    mb::Log::Info("[Reminder] No desktop notifications: libnotify is not installed");
    return false;
  }
  auto* api = new Api;
  api->handle = handle;
  // g_object_unref comes with libnotify's own dependencies.
  const bool bound =
      Bind(handle, "notify_init", api->init) && Bind(handle, "notify_uninit", api->uninit) &&
      Bind(handle, "notify_notification_new", api->create) && Bind(handle, "notify_notification_show", api->show) &&
      Bind(handle, "notify_notification_close", api->close) && Bind(handle, "g_object_unref", api->unref);
  // The init call runs only once every symbol is bound.
  if (!bound || !api->init(_appName.c_str())) {
    mb::Log::Info("[Reminder] No desktop notifications: libnotify did not start");
    dlclose(handle);
    delete api;
    return false;
  }
  // Set last, so a non-null _api means an initialised library.
  _api = api;
  return true;
}

bool LibnotifyNotifier::Show(const std::string& title, const std::string& body) {
  if (!Load()) return false;
  void* n = _api->create(title.c_str(), body.c_str(), nullptr);
  if (!n) return false;
  // False when no notification daemon answers on the session bus.
  if (!_api->show(n, nullptr)) {
    _api->unref(n);
    return false;
  }
  // Keeps the reference, which CloseAll needs to close it.
  _shown.push_back(n);
  return true;
}

void LibnotifyNotifier::CloseAll() {
  if (!_api) return;
  for (void* n : _shown) {
    _api->close(n, nullptr);
    _api->unref(n);
  }
  _shown.clear();
}

LibnotifyNotifier::~LibnotifyNotifier() {
  if (!_api) return;
  // Releases without calling close, unlike CloseAll.
  for (void* n : _shown) _api->unref(n);
  _api->uninit();
  // Unloaded last, since the calls above run the library's code.
  dlclose(_api->handle);
  delete _api;
}

}  // namespace mbapp
