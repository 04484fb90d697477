// Placeholder: LevelSelectPanel is being written.
