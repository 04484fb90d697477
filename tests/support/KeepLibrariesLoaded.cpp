// Linked into sanitizer builds of the tests that open a GL context through SDL: no shared library is
// ever unloaded. SDL terminates its EGL display when the window closes, and Mesa then unloads its
// driver; what the driver still held in its globals would read as leaked from an unknown module,
// whose stack stops inside the driver and which no suppression can name. Kept loaded, the driver's
// memory stays reachable, and a real leak keeps a stack that names its owner.
extern "C" int dlclose(void*) { return 0; }
