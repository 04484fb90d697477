/*
 * Keeps the total apart from the described fields and rebuilds the whole text from it, so clicks
 * count even without a live label.
 */
#include "engine/ui/ClickCounter.h"

#include "engine/core/Serialization.h"

namespace mb {

void ClickCounter::Describe(TypeBuilder<ClickCounter>& t) {
  t.Field("label", &ClickCounter::label);
  t.Field("prefix", &ClickCounter::prefix);
  t.Method("Count", &ClickCounter::Count);
}

void ClickCounter::Count() {
  ++_clicks;
  Show();
}

void ClickCounter::Show() {
  if (Label* l = label.Get()) l->SetText(prefix + std::to_string(_clicks));
}

}  // namespace mb
