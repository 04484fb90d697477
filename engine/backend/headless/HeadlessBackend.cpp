/*
 * Feeds a parsed script into the world's input and app hooks frame by frame, and finds the
 * per-user data directory. BeginFrame walks the script's events with one index and hands each due
 * event to Apply, so events must be in frame order, as the parser leaves them. Mouse events share
 * a remembered pointer position, which lets a release without coordinates happen where the pointer
 * last was.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mb {

bool HeadlessBackend::BeginFrame(World& world) {
  if (_quit) return false;
  world.GetInput().BeginFrame();
  // World::Step increments the frame count first, so the coming frame is frameCount + 1.
  const uint64_t frame = world.GetTime().frameCount + 1;
  // With frameCount 0 the coming frame is 1, so events of frame 1 run now and those of frame 2
  // wait. Events of an earlier frame still run.
  while (_next < _script.events.size() && _script.events[_next].frame <= frame) {
    Apply(world, _script.events[_next]);
    ++_next;
    // A quit ends feeding at once; later events of the same frame stay unfed.
    if (_quit) return false;
  }
  return true;
}

void HeadlessBackend::Apply(World& world, const ScriptEvent& e) {
  Input& in = world.GetInput();
  using K = ScriptEvent::Kind;
  switch (e.kind) {
    case K::Press:
      _pointer = e.position;
      in.MouseDown(_pointer);
      break;
    case K::Move:
      _pointer = e.position;
      in.MouseMove(_pointer);
      break;
    case K::Release:
      if (e.hasPosition) _pointer = e.position;
      in.MouseUp(_pointer);
      break;
    case K::TouchBegin: in.TouchBegin(e.finger, e.position); break;
    case K::TouchMove: in.TouchMove(e.finger, e.position); break;
    case K::TouchEnd: {
      // Without a position the finger lifts where it is.
      Vec2 p = e.position;
      if (!e.hasPosition)
        for (int i = 0; i < in.TouchCount(); ++i)
          if (in.GetTouch(i).fingerId == e.finger) p = in.GetTouch(i).position;
      in.TouchEnd(e.finger, p);
      break;
    }
    case K::KeyDown: in.KeyPress(e.key); break;
    case K::KeyUp: in.KeyRelease(e.key); break;
    case K::PressObject:
    case K::ReleaseObject: {
      GameObject* g = world.FindByPath(e.path);
      Vec2 p;
      // A missing object, no resolver or a failed lookup is logged with its script line, and the
      // pointer stays where it was.
      if (!g || !_resolver || !_resolver(world, *g, p)) {
        Log::Error("[Headless] script line " + std::to_string(e.line) + ": cannot locate \"" + e.path + "\" on screen");
        break;
      }
      _pointer = p;
      if (e.kind == K::PressObject)
        in.MouseDown(p);
      else
        in.MouseUp(p);
      break;
    }
    case K::Pause: world.SendApplicationPause(true); break;
    case K::Resume: world.SendApplicationPause(false); break;
    case K::Quit:
      world.SendApplicationQuit();
      _quit = true;
      break;
    case K::AppCommand:
      if (_commands)
        _commands(world, e);
      else
        Log::Error("[Headless] script line " + std::to_string(e.line) + ": no handler for \"" + e.path + "\"");
      break;
  }
}

std::string PlatformDataDirectory(const std::string& company, const std::string& product) {
  namespace fs = std::filesystem;
  fs::path base;
  // An empty variable counts as unset. With only HOME=/home/u, the base is /home/u/.local/share.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = fs::path(home) / ".local" / "share";
  else
    return {};
  fs::path dir = base / company / product;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return {};
  return dir.string();
}

}  // namespace mb
