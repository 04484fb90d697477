// Whole-file reads and crash-safe writes for the game's small data files (save file, caches,
// pending reminders).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mallowby {

// Writes `content` to `path` so that a crash, a kill or a power cut at any moment leaves a good copy:
// the new content goes to a temporary file in the same directory (every write checked, synced);
// then, with `backupPath`, the current file (if any) becomes the backup (atomically replacing the
// older backup); then the temporary file is renamed over `path`; then the directory is synced.
// Pass an empty `backupPath` when the current file is not worth keeping (it is then replaced and the
// backup left as it is). On failure `path` is untouched, the temporary file removed, and `error`
// says why. A failed directory sync comes after the new file is in place: the write still succeeds
// and `warning` (when given; otherwise the log) says so.
bool WriteFileAtomically(const std::string& path, std::string_view content, const std::string& backupPath,
                         std::string& error, std::string* warning = nullptr);

// The names one atomic write uses, worked out once for a file that is written again and again (the
// save file): a write through them builds no strings, so a successful one allocates nothing.
struct AtomicFilePaths {
  AtomicFilePaths() = default;
  // `backupPath` may be empty: no backup is ever kept.
  AtomicFilePaths(const std::string& path, const std::string& backupPath);
  std::string path;
  std::string temporary;    // "<path>.tmp"
  std::string directory;    // the directory synced after the rename ("" : the current one)
  std::string backup;       // "" : none
  std::string backupStage;  // "<backup>.tmp"
};
// As above; `keepBackup` false replaces the file without touching the backup.
bool WriteFileAtomically(const AtomicFilePaths& paths, std::string_view content, bool keepBackup,
                         std::string& error, std::string* warning = nullptr);

// Missing: no such file. Failed: it exists but cannot be read now (permissions, I/O error, not a
// regular file: FIFOs, sockets, devices and directories are refused without blocking). TooLarge:
// more than `maxBytes`.
enum class ReadStatus { Ok, Missing, TooLarge, Failed };
ReadStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// Tests: the next `count` calls of one step fail with `errnoValue` (for example ENOSPC). Open covers
// every open of a file to read and the creation of the temporary file; Read and Write the data
// transfers; Sync the temporary file's fsync; RotateBackup the rename that makes the current file the
// backup; Rename the final rename over the file; SyncDirectory the directory sync.
enum class FileOp { Open, Read, Write, Sync, RotateBackup, Rename, SyncDirectory };
void InjectFileFaultForTesting(FileOp op, int errnoValue, int count = 1);
void ClearFileFaultsForTesting();

}  // namespace mallowby
