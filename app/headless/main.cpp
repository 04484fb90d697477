// mallowby-headless: the game without a window, for tests, bots and benchmarks.
#include <iostream>

#include "app/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
  mb::RunnerOptions options;
  std::string error;
  bool help = false;
  if (!mb::ParseRunnerOptions(argc, argv, options, error, help)) {
    std::cerr << error << "\n" << mb::RunnerUsage();
    return 2;
  }
  if (help) {
    std::cout << mb::RunnerUsage();
    return 0;
  }
  return mb::RunHeadless(options, argv[0]).exitCode;
}
