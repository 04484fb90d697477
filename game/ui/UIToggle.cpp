// Placeholder: UIToggle is being written.
