// The text form of stored floats, shared by the save store, the level records and the reports.
#pragma once

#include <string>

namespace mallowby {

// Float text that reads back to the same float (the shortest of 6 to 9 significant digits).
std::string FormatStoredFloat(float value);

}  // namespace mallowby
