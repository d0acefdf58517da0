#pragma once
// The real worker thread behind the App's link, waking the window's loop for every reply so the
// reply is applied at once instead of at the next one-second repaint.

#include <memory>

#include "bridge/worker.hpp"
#include "shell/ports.hpp"
#include "ui/window.hpp"

namespace velquor::app {

// Starts real workers whose replies wake `waker`. Dropping a link stops its worker and waits for
// both threads.
shell::WorkerStarter waking_worker_starter(ui::Waker waker, bridge::WorkerEnv env = {});

}  // namespace velquor::app
