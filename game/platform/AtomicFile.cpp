#include "game/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace mallowby {

namespace fs = std::filesystem;

namespace {
std::atomic<int> gFailWrites{0};
std::atomic<int> gFailErrno{ENOSPC};

std::string Errno(const char* what, int e) { return std::string(what) + ": " + std::strerror(e); }

bool WriteAll(int fd, std::string_view data, std::string& error) {
  size_t done = 0;
  while (done < data.size()) {
    if (gFailWrites.load() > 0) {
      gFailWrites.fetch_sub(1);
      error = Errno("write", gFailErrno.load());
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

bool SyncDirectory(const std::string& dir, std::string& error) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    error = Errno("open directory", errno);
    return false;
  }
  int r = ::fsync(fd);
  int e = errno;
  ::close(fd);
  // Some file systems refuse fsync on directories; the rename is still atomic there.
  if (r != 0 && e != EINVAL && e != EROFS) {
    error = Errno("sync directory", e);
    return false;
  }
  return true;
}

// A durable copy of `from` at `to` (through a temporary file and a rename).
bool CopyDurably(const std::string& from, const std::string& to, std::string& error) {
  std::string content;
  if (ReadWholeFile(from, 64u << 20, content, error) != ReadStatus::Ok) return false;
  return WriteFileAtomically(to, content, {}, error);
}
}  // namespace

void InjectWriteFailuresForTesting(int count, int errnoValue) {
  gFailErrno = errnoValue;
  gFailWrites = count;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, const std::string& backupPath,
                         std::string& error) {
  std::string dir = fs::path(path).parent_path().string();
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Errno(("create " + tmp).c_str(), errno);
    return false;
  }
  bool ok = WriteAll(fd, content, error);
  if (ok && ::fsync(fd) != 0) {
    error = Errno("sync", errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = Errno("close", errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (!backupPath.empty() && ::access(path.c_str(), F_OK) == 0) {
    // Keep the previous good file: a hard link is instant; copy where links are not supported.
    std::string bakTmp = backupPath + ".tmp";
    ::unlink(bakTmp.c_str());
    // A missing backup is not worth failing the save for; the new file is what matters.
    if (::link(path.c_str(), bakTmp.c_str()) != 0 || ::rename(bakTmp.c_str(), backupPath.c_str()) != 0) {
      ::unlink(bakTmp.c_str());
      std::string copyError;
      CopyDurably(path, backupPath, copyError);
    }
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = Errno("rename", errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return SyncDirectory(dir, error);
}

ReadStatus ReadWholeFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    error = Errno("open", errno);
    return ReadStatus::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    error = "file of " + std::to_string(st.st_size) + " bytes is larger than " + std::to_string(maxBytes);
    return ReadStatus::TooLarge;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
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
