// Placeholder: UILevelSelectController is being written.
#pragma once
