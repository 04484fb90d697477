// Temporary directories of the tests.
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <filesystem>

namespace mbtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static int n = 0;  // tests of one process run on one thread
  fs::path p = fs::temp_directory_path() / ("mb-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(p);
  fs::create_directories(p);
  _path = p.string();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(_path, ec);
}

}  // namespace mbtest
