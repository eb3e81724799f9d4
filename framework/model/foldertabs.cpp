/*
 * Keeps the state of a tab control and leaves measuring and showing to callbacks. The three
 * vectors are indexed by page and keep equal length. HitTest reads the rectangles of the last
 * LayoutTabs, so lay out again after SetEnabled.
 */
#include "framework/model/foldertabs.h"

#include <utility>

FolderTabModel::FolderTabModel(std::vector<FolderPage> pages)
    : pages_(std::move(pages)), disabled_(pages_.size(), 0), tabs_(pages_.size()) {
  for (FolderPage& p : pages_)
    if (p.label.size() > 63) p.label.resize(63);
}

void FolderTabModel::SetEnabled(int page, bool enabled) {
  if (page >= 0 && page < Count()) disabled_[static_cast<size_t>(page)] = enabled ? 0 : 1;
}

void FolderTabModel::LayoutTabs(const std::function<int(const std::string&)>& text_pixels, int row_height) {
  int32_t x = 0;
  for (int p = 0; p < Count(); ++p) {
    TabRect& t = tabs_[static_cast<size_t>(p)];
    if (!Enabled(p)) {
      t = TabRect{};
      continue;
    }
    // A 40-pixel label at x = 0 spans 0 to 48, and the next tab starts at 49.
    t = {x, 0, x + text_pixels(pages_[static_cast<size_t>(p)].label) + 8, row_height};
    x = t.right + 1;
  }
}

int FolderTabModel::HitTest(int x, int y) const {
  for (int p = 0; p < Count(); ++p) {
    const TabRect& t = tabs_[static_cast<size_t>(p)];
    // Right and bottom are exclusive, so the gap between tabs hits nothing.
    if (Enabled(p) && x >= t.left && x < t.right && y >= t.top && y < t.bottom) return p;
  }
  return -1;
}

bool FolderTabModel::Select(int page, const std::function<void(int, bool)>& show_control) {
  for (int p = 0; p < Count(); ++p) {
    if (p == page) continue;
    for (int i = pages_[static_cast<size_t>(p)].first; i <= pages_[static_cast<size_t>(p)].last; ++i) show_control(i, false);
  }
  // The other pages were hidden above even in this case. Page -1 goes on to the disabled branch.
  if (page == current_ && page >= 0) return false;
  if (!Enabled(page)) {
    current_ = -1;
    return false;
  }
  const FolderPage& shown = pages_[static_cast<size_t>(page)];
  for (int i = shown.last; i >= shown.first; --i) show_control(i, true);
  current_ = page;
  return true;
}
