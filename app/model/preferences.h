// The Preferences dialog's portable side: its controls by index, its three
// pages, the fields filled from the settings, the checks of OK and the
// settings taken from the fields.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/model/dialogcontrols.h"
#include "framework/model/foldertabs.h"
#include "framework/model/settings.h"

namespace prefdlg {
constexpr int kTabs = 5;
constexpr int kNewWindow = 6, kSeries = 7, kBufferOut = 8, kEditorFont = 9, kFontText = 10;
constexpr int kIndent = 12, kCommentWidth = 14;
constexpr int kPath = 16, kPathBrowse = 17, kSearch = 19, kSearchBrowse = 20, kProc = 22, kProcBrowse = 23;
constexpr int kDrev = 25, kDrevBrowse = 26, kCitibase = 28, kCitibaseBrowse = 29, kBatch = 31;
constexpr int kFontList = 33, kChangeFont = 34, kOneGraph = 35;
constexpr int kControlCount = 35;
// Indenting has no upper bound of its own; this one keeps it a setting.
constexpr double kIndentMax = 32767;
// Directory fields are read whole: a path is never cut.
constexpr size_t kDirectoryLength = 4096;

// "Editor" 6-14, "Directories" 15-31, "Graphics" 32-35.
std::vector<FolderPage> Pages();

struct Checks {
  bool new_window = false, series = false, buffer_out = false, one_graph = false;
};
Checks ChecksOf(const Settings& settings);

// The fields and check boxes from the settings (the font list aside).
void FillFields(const Settings& settings, DialogControls& dialog);
// OK: indenting at least 1, comment length 20 to 200, both required; a
// refused field is reported and false returned.
bool ValidateFields(DialogControls& dialog);
// The batch output extension of the field: blanks around it dropped, a
// leading "." dropped with at most three characters after it, else at most
// four; a field that leaves nothing, or holds a folder separator, keeps the
// old one.
std::string BatchExtension(const std::string& field, const std::string& old);
// The settings from the check boxes and fields (the editor font aside), in
// the order OK takes them.
void AcceptFields(DialogControls& dialog, const Checks& checks, Settings* settings);
// After the new settings act: "Make Permanent?" (No the default); Yes
// writes every setting to the registry.
void OfferPermanent(const std::function<bool(const char* question)>& ask_yes_no,
                    const std::function<void()>& save_registry);
}  // namespace prefdlg
