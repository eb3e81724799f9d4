// Graph files exported to the other types: the graph file itself, PostScript
// (portrait and landscape), HP-GL and Lotus PIC. Each plays the recording
// through its player into memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class KPXPicture;

// The type codes of ENV GFO and of the graph window's Save As.
enum GraphFileType : int32_t {
  kGraphTypeNone = 0,
  kGraphTypeKpx = 201,
  kGraphTypeLandscape = 202,  // PostScript, turned
  kGraphTypePortrait = 203,   // PostScript, unturned
  kGraphTypeHpglCp = 204,     // HP-GL, text placed by CP
  kGraphTypeHpgl = 205,       // HP-GL, text placed by label origin
  kGraphTypeWmf = 206,
  kGraphTypePicWindow = 207,
  kGraphTypePic = 208,
};

enum class GraphExportStatus {
  kDone,
  kNotGraphFile,    // the data do not start with a graph file's header
  kNoPrologue,      // PostScript without prolog.pst / postlog.pst
  kNotAvailable,    // a type this build cannot write
};

struct GraphExportResult {
  GraphExportStatus status = GraphExportStatus::kDone;
  bool first_only = false;  // the type takes the first graph only and the data held more
  std::string message;      // for kNoPrologue: which file
};
// Writes the graph file's data as the type into out.
GraphExportResult ExportGraph(int32_t type, const uint8_t* data, size_t size, std::string* out);
// The same for a picture whose header has been read, with its own view
// settings (fixed proportions, colour); its read position is left at the end.
GraphExportResult ExportPicture(int32_t type, KPXPicture* picture, std::string* out);
// Whether the type is written as text (the PostScript types).
bool GraphTypeIsText(int32_t type);
