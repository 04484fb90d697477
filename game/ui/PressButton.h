// Placeholder: PressButton is being written.
#pragma once
