// Placeholder: UIDebugController is being written.
#pragma once
