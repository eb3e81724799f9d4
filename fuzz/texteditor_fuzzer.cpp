// One input is a file and a script of edits: the first two bytes give the
// file's length, the file follows, and every byte after it starts an edit
// (its value modulo the number of edits), some taking further bytes. The file
// is read into a text window's model, the edits run, and:
// - no line ever has more than 298 characters;
// - undoing every edit gives back the text as it was read (at most twenty
//   edits run, the length of the undo list);
// - the text written to a file reads back to the same text (written again,
//   the same bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/model/textdoc.h"

namespace {
std::vector<std::string> LinesOf(const TextEditor& e) {
  std::vector<std::string> lines;
  for (int32_t l = 0; l < e.LineCount(); ++l) lines.push_back(e.LineText(l));
  return lines;
}

void CheckLines(const TextEditor& e) {
  for (int32_t l = 0; l < e.LineCount(); ++l)
    if (e.LineLength(l) > texteditor::kMaxLineLength) std::abort();
}

void Read(TextDocumentModel* doc, const std::string& bytes) {
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (!f) {
    f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
  }
  doc->ReadStreamIntoText(f);
  std::fclose(f);
}

std::string Write(const TextDocumentModel& doc) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  if (!f) std::abort();
  if (!doc.WriteRangeToStream(f, 0, doc.TextEndPosition())) std::abort();
  std::fclose(f);
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

struct Script {
  const uint8_t* data;
  size_t size, at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Text(size_t most) {
    const size_t n = std::min<size_t>(Byte() % (most + 1), size - std::min(at, size));
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t file_size = std::min<size_t>(size - 2, data[0] | static_cast<size_t>(data[1]) << 8);
  const std::string file(reinterpret_cast<const char*>(data + 2), file_size);
  FixedWidthSurface surface(8, 16, 320, 160);
  TextDocumentModel doc(&surface);
  TextEditor& e = doc.Editor();
  Read(&doc, file);
  CheckLines(e);
  const std::vector<std::string> loaded = LinesOf(e);

  Script s{data + 2 + file_size, size - 2 - file_size};
  int edits = 0;
  while (s.More() && edits < EUndo::kMaxSteps) {
    const uint8_t op = s.Byte();
    surface.answers.clear();
    switch (op % 16) {
      case 0: doc.OnKey(s.Byte(), false, false), ++edits; break;  // a character (CR: Enter, 8: Backspace)
      case 1: doc.OnKey('\r', false, false), ++edits; break;
      case 2: doc.OnKey(textkey::kDelete, true, false), ++edits; break;
      case 3: doc.OnKey(8, false, false), ++edits; break;
      case 4:
        surface.PutClipboardText(s.Text(700));
        doc.PasteEdit();
        ++edits;
        break;
      case 5: {
        EditorSearch& search = e.Search();
        search.replace_find = s.Text(4);
        search.replacement = s.Text(6);
        search.prompt = (s.Byte() & 1) != 0;
        search.within_block = (s.Byte() & 1) != 0 && e.HasBlock();
        for (int i = 0; i < 8; ++i) surface.answers.push_back(static_cast<BoxAnswer>(s.Byte() % 4));
        doc.ReplaceAllEdit();
        ++edits;
        break;
      }
      case 6: doc.Undo(); break;
      case 7: doc.Redo(); break;
      case 8: {
        const int32_t line = s.Byte() % e.LineCount();
        e.SetCaretAt(line, s.Byte() % 300);
        break;
      }
      case 9: {
        const int32_t a = s.Byte() % e.LineCount(), b = s.Byte() % e.LineCount();
        const int32_t from = s.Byte() % 300, to = s.Byte() % 300;
        e.SetBlock(a, from, b, to, false);
        break;
      }
      case 10: doc.OnKey(textkey::kInsert, true, false); break;
      case 11: doc.CutEdit(), ++edits; break;
      case 12: doc.CopyEdit(); break;
      case 13: {
        static const int keys[] = {textkey::kLeft, textkey::kRight, textkey::kUp,   textkey::kDown,
                                   textkey::kHome, textkey::kEnd,   textkey::kPageUp, textkey::kPageDown};
        const uint8_t k = s.Byte();
        surface.shift = (k & 0x10) != 0;
        doc.OnKey(keys[k % 8], true, (k & 0x20) != 0);
        surface.shift = false;
        break;
      }
      case 14: {
        e.Search().find = s.Text(4);
        e.Search().direction = "EFB"[s.Byte() % 3];
        e.FindAgain();
        break;
      }
      default: doc.ClearEdit(), ++edits; break;
    }
    CheckLines(e);
  }

  const std::string written = Write(doc);
  TextDocumentModel again(&surface);
  Read(&again, written);
  CheckLines(again.Editor());
  if (Write(again) != written) std::abort();

  while (doc.CanUndo()) doc.Undo();
  if (LinesOf(e) != loaded) std::abort();
  return 0;
}
