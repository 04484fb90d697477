// Placeholder: UISettingController is being written.
#pragma once
