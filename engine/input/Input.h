// Input state of one frame, fed by a backend at frame stage 1 and read by the game during the frame.
//
// The primary pointer is the left mouse button or, on touch screens, the first finger (a touch that
// begins while no other finger is down drives it). Positions are screen pixels, x to the right and y
// upwards from the bottom-left corner.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace mb {

enum class Key : uint8_t { Space = 0, Escape = 1, Count };

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{};
  Vec2 deltaPosition{};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // --- queries (game side) ---
  int TouchCount() const { return static_cast<int>(_touches.size()); }
  const Touch& GetTouch(int index) const { return _touches[static_cast<size_t>(index)]; }
  bool PointerDown() const { return _pointerDown; }      // went down this frame
  bool PointerUp() const { return _pointerUp; }          // went up this frame
  bool PointerHeld() const { return _pointerHeld; }      // is down now
  Vec2 PointerPosition() const { return _pointerPosition; }
  Vec2 PointerDelta() const { return _pointerDelta; }
  // True when the primary pointer comes from a finger rather than a mouse.
  bool PointerIsTouch() const { return _pointerFinger >= 0; }
  int PointerFingerId() const { return _pointerFinger; }
  bool KeyDown(Key k) const { return _keys[Index(k)].down; }
  bool KeyUp(Key k) const { return _keys[Index(k)].up; }
  bool KeyHeld(Key k) const { return _keys[Index(k)].held; }

  // --- feeding (backend side) ---
  // Clears the per-frame edges and drops touches that ended last frame. Called once per frame
  // before the backend feeds the frame's events.
  void BeginFrame();
  void MouseDown(Vec2 position);
  void MouseUp(Vec2 position);
  void MouseMove(Vec2 position);
  void TouchBegin(int fingerId, Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchEnd(int fingerId, Vec2 position, bool canceled = false);
  void KeyPress(Key k);
  void KeyRelease(Key k);
  // Releases everything (focus loss): held keys and touches end, the pointer goes up.
  void ReleaseAll();

 private:
  struct KeyState {
    bool down = false, up = false, held = false;
  };
  static size_t Index(Key k) { return static_cast<size_t>(k); }
  Touch* FindTouch(int fingerId);

  std::vector<Touch> _touches;
  KeyState _keys[static_cast<size_t>(Key::Count)];
  bool _pointerDown = false, _pointerUp = false, _pointerHeld = false;
  Vec2 _pointerPosition{};
  Vec2 _pointerDelta{};
  int _pointerFinger = -1;
};

}  // namespace mb
