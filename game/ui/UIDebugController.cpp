// Placeholder: UIDebugController is being written.
