// Placeholder: UIToggle is being written.
#pragma once
