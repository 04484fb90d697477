// Placeholder: HUDController is being written.
#pragma once
