/*
 * Reads an entry's comment lines straight from the data file on disk, past the open session, and
 * stores imported series through the session one by one.
 */
#include "dataeditor/model/filestore.h"

#include <cstdio>

#include "core/base/errors.h"
#include "dataio/editing/datasession.h"
#include "dataio/native/datafile.h"

std::vector<std::string> SeriesComments(DataFileSession& file, int32_t record) {
  std::vector<std::string> out;
  std::FILE* f = std::fopen(file.Path().c_str(), "rb");
  if (!f) RaiseError(1803, file.Path());
  DataFileHandle h;
  const bool ok = OpenDataFile(f, &h);
  if (ok) {
    LoadDataFileEntry(&h, record);
    char lines[2][kCommentLength];
    const int n = GetDataFileEntryComments(&h, lines);
    for (int i = 0; i < n && i < 2; ++i) {
      // strnlen stops at kCommentLength, so a line that fills its buffer without a terminating
      // zero is still read within bounds; trailing blanks then go.
      std::string line(lines[i], strnlen(lines[i], kCommentLength));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
    }
  }
  std::fclose(f);
  return out;
}

void StoreImportedSeries(DataFileSession& file, const std::vector<ImportedSeries>& list) {
  for (const ImportedSeries& s : list)
    file.ReplaceSeries(file.FindSeries(s.name), s.name, s.calendar, s.values, s.offset + 1);
}
