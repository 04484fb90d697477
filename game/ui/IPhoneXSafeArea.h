// Placeholder: IPhoneXSafeArea is being written.
#pragma once
