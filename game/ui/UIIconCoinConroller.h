// Placeholder: UIIconCoinConroller is being written.
#pragma once
