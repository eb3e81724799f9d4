/*
 * Converts a recorded graph into the bytes of another file type. ExportGraph wraps raw data as a
 * picture and reads its header, which must happen before ExportPicture chooses the player that
 * fills the output string.
 */
#include "graphics/play/export.h"

#include "graphics/play/picture.h"
#include "graphics/play/plotters.h"
#include "graphics/play/postscript.h"

bool GraphTypeIsText(int32_t type) { return type == kGraphTypeLandscape || type == kGraphTypePortrait; }

GraphExportResult ExportGraph(int32_t type, const uint8_t* data, size_t size, std::string* out) {
  PictureMem picture(data, size);
  if (!picture.ReadHeader()) {
    GraphExportResult result;
    result.status = GraphExportStatus::kNotGraphFile;
    return result;
  }
  return ExportPicture(type, &picture, out);
}

GraphExportResult ExportPicture(int32_t type, KPXPicture* picture, std::string* out) {
  GraphExportResult result;
  switch (type) {
    case kGraphTypeKpx: picture->SaveAs(out); break;
    case kGraphTypeLandscape:
    case kGraphTypePortrait: {
      PostScriptPlayer player(type == kGraphTypePortrait, out);
      // The support files must load before the picture is played. On failure the output is
      // emptied, so the caller gets no partial PostScript, only the message.
      if (!player.LoadSupportFiles(&result.message)) {
        result.status = GraphExportStatus::kNoPrologue;
        out->clear();
        break;
      }
      player.SetPicture(picture);
      player.Export();
      break;
    }
    case kGraphTypeHpglCp:
    case kGraphTypeHpgl: {
      HpglPlayer player(type == kGraphTypeHpgl, out);
      player.SetPicture(picture);
      player.Play();
      // Asked after Play, when the player has been through the first graph.
      result.first_only = player.more_graphs();
      break;
    }
    case kGraphTypePicWindow:
    case kGraphTypePic: {
      PicPlayer player(out);
      player.SetPicture(picture);
      player.Play();
      result.first_only = player.more_graphs();
      break;
    }
    // Also reached by kGraphTypeNone and kGraphTypeWmf, which have no case here.
    default: result.status = GraphExportStatus::kNotAvailable; break;
  }
  return result;
}
