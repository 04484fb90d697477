/*
 * Folds mouse, touch and key events into the state the game reads during one frame. BeginFrame
 * first clears the edges and deltas of the frame before, then the feeding calls add to them, while
 * held flags carry over. Mouse and touch share one pointer: _pointerFinger holds the id of the
 * finger driving it, or -1 when none does.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace mb {

void Input::BeginFrame() {
  std::erase_if(_touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Touches that ended are already gone here; resetting phases before erasing would bring them
  // back as Stationary.
  for (Touch& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  for (KeyState& k : _keys) k.down = k.up = false;
  _pointerDown = _pointerUp = false;
  _pointerDelta = {};
  // The finger id outlasts the release, so the frame that reports the pointer going up still tells
  // touch from mouse.
  if (!_pointerHeld && _touches.empty()) _pointerFinger = -1;
}

void Input::MouseDown(Vec2 p) {
  _pointerDelta += p - _pointerPosition;
  _pointerPosition = p;
  if (_pointerHeld) return;
  _pointerDown = true;
  _pointerHeld = true;
  _pointerFinger = -1;
}

void Input::MouseUp(Vec2 p) {
  _pointerDelta += p - _pointerPosition;
  _pointerPosition = p;
  if (!_pointerHeld || _pointerFinger >= 0) return;
  _pointerUp = true;
  _pointerHeld = false;
}

void Input::MouseMove(Vec2 p) {
  if (_pointerFinger >= 0) return;
  _pointerDelta += p - _pointerPosition;
  _pointerPosition = p;
}

Touch* Input::FindTouch(int fingerId) {
  for (Touch& t : _touches)
    if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
  return nullptr;
}

void Input::TouchBegin(int fingerId, Vec2 p) {
  // A finger that ended and lands again within one frame passes this test, because FindTouch skips
  // ended touches, and gets a second entry.
  if (FindTouch(fingerId)) return;
  _touches.push_back({fingerId, p, {}, TouchPhase::Began});
  if (!_pointerHeld) {
    _pointerFinger = fingerId;
    _pointerDown = true;
    _pointerHeld = true;
    _pointerPosition = p;
  }
}

void Input::TouchMove(int fingerId, Vec2 p) {
  Touch* t = FindTouch(fingerId);
  if (!t) return;
  t->deltaPosition += p - t->position;
  t->position = p;
  // A touch that begins and moves in the same frame stays Began, so its start is not lost.
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  if (_pointerFinger == fingerId) {
    _pointerDelta += p - _pointerPosition;
    _pointerPosition = p;
  }
}

void Input::TouchEnd(int fingerId, Vec2 p, bool canceled) {
  Touch* t = FindTouch(fingerId);
  if (!t) return;
  t->deltaPosition += p - t->position;
  t->position = p;
  t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  if (_pointerFinger == fingerId && _pointerHeld) {
    _pointerPosition = p;
    _pointerUp = true;
    _pointerHeld = false;
  }
}

void Input::KeyPress(Key k) {
  KeyState& s = _keys[Index(k)];
  if (s.held) return;  // key repeat
  s.down = true;
  s.held = true;
}

void Input::KeyRelease(Key k) {
  KeyState& s = _keys[Index(k)];
  if (!s.held) return;
  s.up = true;
  s.held = false;
}

// Canceled touches stay listed until the next BeginFrame, so the game can still see them end.
void Input::ReleaseAll() {
  for (size_t i = 0; i < static_cast<size_t>(Key::Count); ++i) KeyRelease(static_cast<Key>(i));
  for (Touch& t : _touches)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) t.phase = TouchPhase::Canceled;
  if (_pointerHeld) {
    _pointerHeld = false;
    _pointerUp = true;
  }
}

}  // namespace mb
