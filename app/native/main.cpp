// mallowby: the game. Until the window backend lands it plays the demo headless and says so.
#include <iostream>

#include "app/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
  std::cout << "Mallowby: no window backend yet; running the demo headless for 10 seconds.\n";
  mb::RunnerOptions options;
  std::string error;
  bool help = false;
  if (!mb::ParseRunnerOptions(argc, argv, options, error, help) || help) {
    std::cerr << error << "\n" << mb::RunnerUsage();
    return help ? 0 : 2;
  }
  if (options.frames == 0) options.frames = 600;
  if (options.summaryFile.empty()) options.summaryFile = "-";
  return mb::RunHeadless(options, argv[0]).exitCode;
}
