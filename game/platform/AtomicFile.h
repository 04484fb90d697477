// Whole-file reads and crash-safe writes for the game's small data files (save file, caches,
// pending reminders).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mallowby {

// Writes `content` to `path` so that a crash or power cut leaves either the old file or the new one,
// never a torn one: a temporary file in the same directory, every write checked, flushed and synced,
// renamed over the old file, then the directory synced. With `backupPath`, the old file (if any) is
// first kept there (atomically replacing an older backup). On failure the old file is untouched,
// the temporary file removed, and `error` says why.
bool WriteFileAtomically(const std::string& path, std::string_view content, const std::string& backupPath,
                         std::string& error);

enum class ReadStatus { Ok, Missing, TooLarge, Failed };
ReadStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// Tests: the next `count` writes of file data fail with `errnoValue` (for example ENOSPC).
void InjectWriteFailuresForTesting(int count, int errnoValue);

}  // namespace mallowby
