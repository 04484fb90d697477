// Placeholder: UIPlayingController is being written.
#pragma once
