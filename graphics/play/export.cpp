#include "graphics/play/export.h"

#include "graphics/play/picture.h"

bool GraphTypeIsText(int32_t type) { return type == kGraphTypeLandscape || type == kGraphTypePortrait; }

GraphExportStatus ExportGraph(int32_t type, const uint8_t* data, size_t size, std::string* out, bool* first_only) {
  *first_only = false;
  PictureMem picture(data, size);
  if (!picture.ReadHeader()) return GraphExportStatus::kNotGraphFile;
  switch (type) {
    case kGraphTypeKpx:
      picture.SaveAs(out);
      return GraphExportStatus::kDone;
    default:
      return GraphExportStatus::kNotAvailable;
  }
}
