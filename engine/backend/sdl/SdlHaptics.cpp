// SdlHaptics: devices are looked for when created and again (at most every two seconds) when a cue
// finds none, so a controller plugged in later is picked up without event handling of our own.
#include "engine/backend/sdl/SdlHaptics.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mb {

namespace {
constexpr uint64_t RescanMs = 2000;
Uint16 Motor(float strength) { return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF); }
}  // namespace

// Owns one open SDL handle, a controller or a haptic device, and closes it on destruction.
struct SdlHaptics::Device {
  SDL_GameController* controller = nullptr;
  SDL_Haptic* haptic = nullptr;
  ~Device() {
    if (controller) SDL_GameControllerClose(controller);
    if (haptic) SDL_HapticClose(haptic);
  }
  bool Attached() const {
    if (controller) return SDL_GameControllerGetAttached(controller) == SDL_TRUE;
    // Only controllers are asked whether they are still connected; a haptic device counts as
    // attached while its handle is open.
    return haptic != nullptr;
  }
};

SdlHaptics::SdlHaptics(World& world) : _world(world) {
  _controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  _haptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (!_controllers && !_haptic) {
    Log::Info(std::string("[Haptics] No rumble support (") + SDL_GetError() + "); haptic cues are off");
  } else {
    Scan(SDL_GetTicks64());
    if (!_device) Log::Info("[Haptics] No rumble device found; haptic cues are off until one is connected");
  }
  // Registered even when no device was found, because a later cue may find one and queue pulses.
  _stageCallback = world.AddStageCallback(FrameStage::Late, [this] { Pump(); });
}

SdlHaptics::~SdlHaptics() {
  _world.RemoveStageCallback(_stageCallback);
  // The handles must be closed while their subsystems still run.
  _device.reset();
  if (_haptic) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  if (_controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlHaptics::HasDevice() const { return _device && _device->Attached(); }

// Replaces the current device with the first usable one, controllers before haptic devices.
// Candidates that cannot rumble are closed again, and if none is left there is no device.
void SdlHaptics::Scan(uint64_t now) {
  _scanned = true;
  _lastScan = now;
  _device.reset();
  auto device = std::make_unique<Device>();
  if (_controllers) {
    for (int i = 0; i < SDL_NumJoysticks() && !device->controller; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* gc = SDL_GameControllerOpen(i);
      if (gc && SDL_GameControllerHasRumble(gc)) {
        device->controller = gc;
      } else if (gc) {
        SDL_GameControllerClose(gc);
      }
    }
  }
  if (!device->controller && _haptic) {
    for (int i = 0; i < SDL_NumHaptics() && !device->haptic; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        device->haptic = h;
      } else if (h) {
        SDL_HapticClose(h);
      }
    }
  }
  if (device->controller || device->haptic) _device = std::move(device);
}

void SdlHaptics::Rumble(const HapticPulse& pulse) {
  if (!_device) return;
  if (_device->controller) {
    SDL_GameControllerRumble(_device->controller, Motor(pulse.low), Motor(pulse.high), pulse.durationMs);
  } else if (_device->haptic) {
    // This simple rumble takes a single strength, so the stronger motor decides: low 0.3 and high
    // 0.8 play at 0.8.
    SDL_HapticRumblePlay(_device->haptic, std::clamp(std::max(pulse.low, pulse.high), 0.0f, 1.0f), pulse.durationMs);
  }
}

void SdlHaptics::Emit(HapticCue cue) {
  uint64_t now = SDL_GetTicks64();
  // The time limit keeps frequent cues from enumerating devices each time. After a scan at 10000
  // ms, a cue at 11500 is dropped and one at 12000 scans again.
  if (!HasDevice() && (_controllers || _haptic) && (!_scanned || now - _lastScan >= RescanMs)) Scan(now);
  if (!HasDevice()) return;
  // Waiting pulses of the previous cue are cancelled, so two patterns never mix.
  for (Pending& p : _pending) p.live = false;
  size_t count = 0;
  const HapticPulse* pulses = HapticPattern(cue, count);
  size_t slot = 0;
  for (size_t i = 0; i < count; ++i) {
    if (pulses[i].delayMs == 0) {
      Rumble(pulses[i]);
    } else if (slot < std::size(_pending)) {
      // Delays count from the cue, not from the previous pulse. Delayed pulses beyond the four
      // slots are dropped.
      _pending[slot++] = {now + pulses[i].delayMs, pulses[i], true};
    }
  }
}

// Plays each waiting pulse at the first Late stage at or after its time, so a pulse can start up
// to about a frame late. A pulse due at 1050 ms plays at 1056 if the stages run at 1040 and 1056.
void SdlHaptics::Pump() {
  bool any = false;
  for (const Pending& p : _pending) any = any || p.live;
  if (!any) return;
  uint64_t now = SDL_GetTicks64();
  for (Pending& p : _pending)
    if (p.live && now >= p.at) {
      p.live = false;
      Rumble(p.pulse);
    }
}

}  // namespace mb
