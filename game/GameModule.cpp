// The game's component types register themselves from their own source files; this file keeps the
// library non-empty until the first of them lands.
namespace mallowby {
int GameModuleAnchor = 0;
}  // namespace mallowby
