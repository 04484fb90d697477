// Web pages opened in the system's browser through SDL (the desktop's default browser; the browser app
// on a phone).
#pragma once

#include <string>

#include "engine/core/ExternalLinks.h"

namespace mb {

class SdlExternalLinks final : public ExternalLinks {
 protected:
  bool Launch(const std::string& address) override;
};

}  // namespace mb
