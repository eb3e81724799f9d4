// Graph windows: EGraphDoc shows one recorded graph, played by the GDI
// player into its client area, and saves, exports, copies and prints it.
// The graph instructions record into the current graph window through the
// recorder's hooks (InstallGraphWindows); File Open and the recent list open
// graph files in new windows.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/graphwindow.h"
#include "app/win32/molvappl.h"  // cmd::kOpenGraph, notice::kCloseGraphWindows
#include "framework/win32/document.h"

class KPXPicture;

// The graph window's toolbar buttons (the command passed to DoToolbarButton).
namespace graphbutton {
constexpr int kSave = 1;
constexpr int kPrint = 2;
constexpr int kProportions = 3;
constexpr int kColour = 4;
}  // namespace graphbutton

class EGraphDoc : public EDocument {
 public:
  EGraphDoc();
  // When this is the current graph window, there is none afterwards.
  ~EGraphDoc() override;

  void DoToolbarButton(int command) override;
  int OnNotify(int code, intptr_t argument) override;
  // "Open Graph": 1 when a graph file was read.
  int OpenFile() override;
  bool Save() override { return SaveAs(); }
  // "Save Graph As": the graph file, PostScript (portrait, landscape) or a
  // metafile; false when cancelled or not written.
  bool SaveAs() override;
  void Print() override;
  int Export() override { return Save() ? 1 : 0; }
  void Copy() override;
  void LayoutToClient() override;
  void OnActivate() override;
  void Paint() override;
  void UpdateMenus() override;
  void OnHScroll(int code, int position) override;
  void OnVScroll(int code, int position) override;

  // Reads the graph file whole: false, after "Can't Open <path>" or "File is
  // not KPX format", when there is no graph to show.
  bool LoadFile(const std::string& path);
  // A new recording starts: the old picture goes.
  void BeginRecording();
  // The recording that just finished becomes the picture.
  void TakeRecording(const std::vector<uint8_t>& recording);
  bool Finished() const { return finished_; }
  KPXPicture* Picture() const { return picture_.get(); }
  // The view: the client area.
  RECT View() const;

  // Writes the picture as the type to the path (no dialog): false, after
  // the reason was shown, when nothing was written.
  bool WriteAs(int32_t type, const std::string& path);
  // An enhanced metafile of the picture whose frame is the view in
  // hundredths of a millimetre; null when there is nothing to draw. The
  // caller owns the handle.
  HENHMETAFILE MakeMetafile(const char* file_name) const;
  // The same metafile's bytes; false when it cannot be made.
  bool MetafileBytes(std::string* bytes) const;
  void ToggleProportions();
  void ToggleColour();

 private:
  void UpdateToggles();

  std::unique_ptr<KPXPicture> picture_;
  bool finished_ = false;
};

// Makes the graph instructions record into graph windows: a new graph opens
// or reuses the current window, a finished one is shown there (printed,
// saved, kept as ENV asks), and the reset after an error drops an
// unfinished one.
void InstallGraphWindows();
// The window that receives the next graph; null when there is none.
EGraphDoc* CurrentGraphWindow();
// Titles of new graphs ("Graph.01" ...).
GraphWindowTitles& GraphTitles();
void OpenGraphWindow(const std::string& title);
void FinishGraphWindow(const std::vector<uint8_t>& recording);
// Numbered messages of work done for a window, outside a run: each goes to
// an alert instead of the output, and an error ends only the work. True
// when the work ended without a message.
bool RunShowingMessages(const std::function<void()>& work);
// Destroys the current graph window when its graph is not finished.
void DiscardUnfinishedGraph();
// A run (a batch run, an entry into interactive mode) starts as a run of its
// own would: ENV's defaults (graphs neither printed, dropped nor saved) and
// the automatic save's counter at 1.
void StartGraphRun();
