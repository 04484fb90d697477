#include "game/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace mallowby {

namespace fs = std::filesystem;

namespace {

struct Fault {
  std::atomic<int> count{0};
  std::atomic<int> errnoValue{0};
};
std::array<Fault, 7> gFaults;

// True (and `e`) when a test asked this step to fail now.
bool Injected(FileOp op, int& e) {
  Fault& f = gFaults[static_cast<size_t>(op)];
  int c = f.count.load();
  while (c > 0)
    if (f.count.compare_exchange_weak(c, c - 1)) {
      e = f.errnoValue.load();
      return true;
    }
  return false;
}

std::string Errno(const std::string& what, int e) { return what + ": " + std::strerror(e); }

bool WriteAll(int fd, std::string_view data, std::string& error) {
  size_t done = 0;
  while (done < data.size()) {
    int e = 0;
    if (Injected(FileOp::Write, e)) {
      error = Errno("write", e);
      return false;
    }
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Errno("write", errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates `path` afresh (whatever was left there by a killed write is removed first, and nothing
// but a new regular file is ever opened) holding `content`, synced to the disk. On failure nothing
// is left at `path`.
bool WriteNewFile(const std::string& path, std::string_view content, std::string& error) {
  ::unlink(path.c_str());
  int e = 0;
  int fd = Injected(FileOp::Open, e)
               ? (errno = e, -1)
               : ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Errno("create " + path, errno);
    return false;
  }
  bool ok = WriteAll(fd, content, error);
  if (ok) {
    if (Injected(FileOp::Sync, e) || (e = 0, ::fsync(fd) != 0)) {
      error = Errno("sync", e ? e : errno);
      ok = false;
    }
  }
  if (::close(fd) != 0 && ok) {
    error = Errno("close", errno);
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool SyncDirectory(const std::string& dir, std::string& error) {
  int e = 0;
  if (Injected(FileOp::SyncDirectory, e)) {
    error = Errno("sync directory", e);
    return false;
  }
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = Errno("open directory", errno);
    return false;
  }
  int r = ::fsync(fd);
  e = errno;
  ::close(fd);
  // Some file systems refuse fsync on directories; the rename is still atomic there.
  if (r != 0 && e != EINVAL && e != EROFS) {
    error = Errno("sync directory", e);
    return false;
  }
  return true;
}

// Makes `stage` a second name of the file at `path` (a hard link: instant, and the content is
// already on the disk), or a durable copy where links are not supported. `present` is false when
// there is no file at `path` to keep.
bool StageCopy(const std::string& path, const std::string& stage, bool& present, std::string& error) {
  present = true;
  ::unlink(stage.c_str());
  if (::link(path.c_str(), stage.c_str()) == 0) return true;
  if (errno == ENOENT) {
    present = false;
    return true;
  }
  std::string content;
  ReadStatus st = ReadWholeFile(path, 64u << 20, content, error);
  if (st == ReadStatus::Missing) {
    present = false;
    return true;
  }
  return st == ReadStatus::Ok && WriteNewFile(stage, content, error);
}

}  // namespace

void InjectFileFaultForTesting(FileOp op, int errnoValue, int count) {
  Fault& f = gFaults[static_cast<size_t>(op)];
  f.errnoValue = errnoValue;
  f.count = count;
}

void ClearFileFaultsForTesting() {
  for (Fault& f : gFaults) f.count = 0;
}

AtomicFilePaths::AtomicFilePaths(const std::string& path, const std::string& backupPath)
    : path(path),
      temporary(path + ".tmp"),
      directory(fs::path(path).parent_path().string()),
      backup(backupPath),
      backupStage(backupPath.empty() ? std::string() : backupPath + ".tmp") {}

bool WriteFileAtomically(const std::string& path, std::string_view content, const std::string& backupPath,
                         std::string& error, std::string* warning) {
  return WriteFileAtomically(AtomicFilePaths(path, backupPath), content, !backupPath.empty(), error, warning);
}

bool WriteFileAtomically(const AtomicFilePaths& paths, std::string_view content, bool keepBackup,
                         std::string& error, std::string* warning) {
  const std::string& path = paths.path;
  const std::string& tmp = paths.temporary;
  if (!WriteNewFile(tmp, content, error)) return false;

  // The current file becomes the backup only now that the new content is safely on the disk, and
  // before it is replaced: at every moment one good copy has a name.
  if (keepBackup && !paths.backup.empty()) {
    const std::string& stage = paths.backupStage;
    bool present = false;
    if (!StageCopy(path, stage, present, error)) {
      error = "keep the backup: " + error;
      ::unlink(stage.c_str());
      ::unlink(tmp.c_str());
      return false;
    }
    int e = 0;
    if (present && (Injected(FileOp::RotateBackup, e) || (e = 0, ::rename(stage.c_str(), paths.backup.c_str()) != 0))) {
      error = Errno("keep the backup", e ? e : errno);
      ::unlink(stage.c_str());
      ::unlink(tmp.c_str());
      return false;
    }
  }

  int e = 0;
  if (Injected(FileOp::Rename, e) || (e = 0, ::rename(tmp.c_str(), path.c_str()) != 0)) {
    error = Errno("rename", e ? e : errno);
    ::unlink(tmp.c_str());
    return false;
  }
  std::string syncError;
  if (!SyncDirectory(paths.directory, syncError)) {
    std::string text =
        "the directory could not be synced (" + syncError + "); a power cut now may bring back the previous file";
    if (warning)
      *warning = text;
    else
      mb::Log::Warning("[AtomicFile] Wrote " + path + ", but " + text);
  }
  return true;
}

ReadStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  out.clear();
  // Non-blocking, so that a FIFO or a device at the path cannot stall the caller; only regular files
  // are read.
  int e = 0;
  int fd =
      Injected(FileOp::Open, e) ? (errno = e, -1) : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    error = Errno("open", errno);
    return ReadStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = Errno("stat", errno);
    ::close(fd);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return ReadStatus::Failed;
  }
  if (static_cast<size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    error = "file of " + std::to_string(st.st_size) + " bytes is larger than " + std::to_string(maxBytes);
    return ReadStatus::TooLarge;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = Injected(FileOp::Read, e) ? (errno = e, -1) : ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Errno("read", errno);
      ::close(fd);
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > maxBytes) {
      ::close(fd);
      error = "file larger than " + std::to_string(maxBytes) + " bytes";
      return ReadStatus::TooLarge;
    }
  }
  ::close(fd);
  return ReadStatus::Ok;
}

}  // namespace mallowby
