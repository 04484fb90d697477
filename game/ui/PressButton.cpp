// Placeholder: PressButton is being written.
