// Placeholder: HUDController is being written.
