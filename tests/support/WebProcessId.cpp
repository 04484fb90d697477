// The browser build's tests run as node processes, side by side under CTest, and name their temporary
// files after their process id; Emscripten's C library answers one fixed id for every process. Linked
// into each test executable of that build with getpid wrapped, so getpid is node's own process id.
#include <emscripten.h>
#include <sys/types.h>

// NOLINTBEGIN(readability-identifier-naming)
EM_JS(int, mb_node_process_id, (), { return process.pid; });

extern "C" pid_t __wrap_getpid() { return static_cast<pid_t>(mb_node_process_id()); }
// NOLINTEND(readability-identifier-naming)
