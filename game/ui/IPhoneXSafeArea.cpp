// Placeholder: IPhoneXSafeArea is being written.
