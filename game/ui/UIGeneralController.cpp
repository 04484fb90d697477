// Placeholder: UIGeneralController is being written.
