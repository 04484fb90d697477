// Placeholder: UISettingController is being written.
