// Placeholder: FXController is being written.
