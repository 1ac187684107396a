#pragma once
// The modal loops running now, innermost last, and the quit request that ends them all.
// Private to the layer.
class QEventLoop;

namespace platform {
void AddModalLoop(QEventLoop* loop);
void RemoveModalLoop(QEventLoop* loop);
// PostQuitMessage's request: it stays until the process ends (or a test forgets it).
struct QuitRequest {
    bool pending = false;
    int code = 0;
};
QuitRequest& PendingQuit();
}  // namespace platform
