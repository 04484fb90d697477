// Placeholder: UIGeneralController is being written.
#pragma once
