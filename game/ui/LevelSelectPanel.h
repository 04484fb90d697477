// Placeholder: LevelSelectPanel is being written.
#pragma once
