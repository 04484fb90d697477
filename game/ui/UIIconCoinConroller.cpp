// Placeholder: UIIconCoinConroller is being written.
