#include "engine/ui/ClickCounter.h"

#include "engine/core/Serialization.h"
#include "engine/ui/UiEvent.h"

namespace mb {

MB_REGISTER_COMPONENT(ClickCounter, [](TypeBuilder<ClickCounter>& t) {
  t.Field("label", &ClickCounter::label);
  t.Field("prefix", &ClickCounter::prefix);
});
MB_REGISTER_UI_METHOD(ClickCounter, Count);

void ClickCounter::Count() {
  ++_clicks;
  Show();
}

void ClickCounter::Show() {
  if (Label* l = label.Get()) l->SetText(prefix + std::to_string(_clicks));
}

}  // namespace mb
