// Placeholder: FXController is being written.
#pragma once
