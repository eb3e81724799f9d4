// The interactive program's text window: program files first in its file
// prompts, new windows titled NONAME00.TXT, NONAME01.TXT ...
#pragma once
#include <vector>

#include "framework/win32/textdoc.h"

class MOLVTextDocument : public ETextDocument {
 public:
  std::vector<int> FileTypeList() const override {
    return {filetype::kProgram, filetype::kSource, filetype::kText};
  }
  const char* UntitledNameFormat() const override { return "NONAME%02d.TXT"; }
};
