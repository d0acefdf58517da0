#pragma once
// The frame's input snapshot, read from the toolkit's state after the frame has begun.

#include "ui/window.hpp"

namespace velquor::ui {

InputSnapshot read_input_snapshot();

}  // namespace velquor::ui
