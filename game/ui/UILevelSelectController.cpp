// Placeholder: UILevelSelectController is being written.
