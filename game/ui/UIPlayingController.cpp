// Placeholder: UIPlayingController is being written.
