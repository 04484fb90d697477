/*
 * Connects a component to its object and world: transform, clock, input and routine calls are
 * forwarded, so they need a component that is already attached.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternals.h"
#include "engine/reactive/Reactive.h"

namespace mb {

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }
Component::~Component() = default;

// The bag is created on the first call, even through a const component, so a component without
// disposables allocates none.
DisposeBag& Component::Disposables() const {
  if (!_disposables) _disposables = std::make_unique<DisposeBag>();
  return *_disposables;
}

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // The flag is already updated when the world hears of the change. Before attachment, only the
  // flag changes.
  if (_gameObject) GetWorld().Internal().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->ActiveInHierarchy(); }

const std::string& Component::TypeName() const {
  static const std::string empty;
  return _typeName ? *_typeName : empty;
}

RoutineHandle Component::StartRoutine(Routine routine) { return GetWorld().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { GetWorld().StopRoutine(handle); }
void Component::StopAllRoutines() { GetWorld().Internal().StopRoutinesOf(*this); }

const Time& Component::GetTime() const { return GetWorld().GetTime(); }
const Input& Component::GetInput() const { return GetWorld().GetInput(); }

}  // namespace mb
