// The pages of a folder-tab control: which controls each page holds, which
// pages are enabled, where the tabs sit and which page is current.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One page: its tab label and the 1-based dialog indexes of its first and
// last control.
struct FolderPage {
  std::string label;  // up to 63 characters
  int32_t first = 0, last = 0;
};

struct TabRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TabRect&) const = default;
};

class FolderTabModel {
 public:
  explicit FolderTabModel(std::vector<FolderPage> pages);

  int Count() const { return static_cast<int>(pages_.size()); }
  const FolderPage& Page(int page) const { return pages_.at(static_cast<size_t>(page)); }
  bool Enabled(int page) const { return page >= 0 && page < Count() && !disabled_[static_cast<size_t>(page)]; }
  void SetEnabled(int page, bool enabled);
  int Current() const { return current_; }
  void ClearCurrent() { current_ = -1; }
  const TabRect& Tab(int page) const { return tabs_.at(static_cast<size_t>(page)); }

  // Tabs of the enabled pages left to right from x = 0, each its label's
  // width plus 8 and one pixel apart, row_height high; disabled pages get an
  // empty rectangle.
  void LayoutTabs(const std::function<int(const std::string&)>& text_pixels, int row_height);
  // The enabled page whose tab holds the point, -1 for none.
  int HitTest(int x, int y) const;

  // Showing a page: every control of the other pages is hidden (hide);
  // unless the page is already current, an enabled page's controls are
  // shown last to first (show) and it becomes current (returns true: the
  // page was newly shown); a disabled or unknown page leaves none current.
  bool Select(int page, const std::function<void(int index, bool show)>& show_control);

 private:
  std::vector<FolderPage> pages_;
  std::vector<uint8_t> disabled_;
  std::vector<TabRect> tabs_;
  int current_ = -1;
};
