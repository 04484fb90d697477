// A small widget for demo and debug screens: counts the clicks bound to Count() and shows the count
// on a label ("Clicks: 3").
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Label.h"

namespace mb {

class ClickCounter final : public Component {
 public:
  static void Describe(TypeBuilder<ClickCounter>& t);  // the scene-file fields

  Ref<Label> label;
  std::string prefix = "Clicks: ";

  void Count();
  int Clicks() const { return _clicks; }
  void Start() override { Show(); }

 private:
  void Show();
  int _clicks = 0;
};

}  // namespace mb
