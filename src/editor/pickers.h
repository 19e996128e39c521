// The GT version picker (key 7) and the sort picker (key B): a highlight bar
// in the pop-up slot, moved with Up and Down (wrapping at both ends); Enter
// stores '0' plus the selection and destroys the window.  Every other key is
// ignored.  The selection starts at 1 whatever the field holds.
#pragma once

#include "editor/main_screen.h"

namespace zam::editor {

void pick_gt_version(EditorWindows& windows);
void pick_sort_order(EditorWindows& windows);

}  // namespace zam::editor
