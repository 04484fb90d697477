/*
 * Finds the UI roles of components and caches them in a vector by object id slot, each entry
 * stamped with the generation it was filled for. RolesOf classifies a component the first time it
 * meets its id; Parts gathers an object's components through it and casts by the bits alone.
 */
#include "engine/ui/UiComponentIndex.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace mb {

namespace {
// The tests are independent rather than exclusive, so one component can carry several bits.
uint8_t Classify(const Component& c) {
  uint8_t r = 0;
  if (dynamic_cast<const RectTransform*>(&c)) r |= UiComponentIndex::kRect;
  if (dynamic_cast<const Canvas*>(&c)) r |= UiComponentIndex::kCanvas;
  if (dynamic_cast<const CanvasGroup*>(&c)) r |= UiComponentIndex::kGroup;
  if (dynamic_cast<const RectMask*>(&c)) r |= UiComponentIndex::kMask;
  if (dynamic_cast<const Graphic*>(&c)) r |= UiComponentIndex::kGraphic;
  if (dynamic_cast<const Selectable*>(&c)) r |= UiComponentIndex::kSelectable;
  if (dynamic_cast<const ScrollRect*>(&c)) r |= UiComponentIndex::kScroll;
  return r;
}
}  // namespace

uint8_t UiComponentIndex::RolesOf(const Component& c) {
  const ObjectId id = c.Id();
  if (!id.IsValid()) return Classify(c);  // not registered (yet): nothing to key the answer by
  // New entries start at generation 0, which sends them through the classification below.
  if (id.index >= _entries.size()) _entries.resize(id.index + 1);
  Entry& e = _entries[id.index];
  if (e.generation != id.generation) {
    e.generation = id.generation;
    e.roles = Classify(c);
  }
  return e.roles;
}

UiParts UiComponentIndex::Parts(const GameObject& g) {
  UiParts p;
  for (const auto& comp : g.Components()) {
    Component* c = comp.get();
    const uint8_t roles = RolesOf(*c);
    if (!roles) continue;
    // A bit is set only after the matching dynamic_cast succeeded, which is what makes the
    // static_casts here valid. The null tests keep the first component of a role.
    if ((roles & kRect) && !p.rect) p.rect = static_cast<RectTransform*>(c);
    if ((roles & kCanvas) && !p.canvas) p.canvas = static_cast<Canvas*>(c);
    if ((roles & kGroup) && !p.group) p.group = static_cast<CanvasGroup*>(c);
    if ((roles & kMask) && !p.mask) p.mask = static_cast<RectMask*>(c);
    if ((roles & kSelectable) && !p.selectable) p.selectable = static_cast<Selectable*>(c);
    if ((roles & kScroll) && !p.scroll) p.scroll = static_cast<ScrollRect*>(c);
    if (roles & kGraphic) p.hasGraphic = true;
  }
  return p;
}

}  // namespace mb
