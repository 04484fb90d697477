// Placeholder: FingerHint is being written.
