// Web pages opened in a new browser tab (window.open, without access back to the game's page).
#pragma once

#include "engine/core/ExternalLinks.h"

namespace mb {

class WebExternalLinks final : public ExternalLinks {
 protected:
  bool Launch(const std::string& address) override;
};

}  // namespace mb
