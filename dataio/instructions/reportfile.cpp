#include "dataio/instructions/reportfile.h"

#include <optional>

#include "core/base/errors.h"
#include "core/io/iounits.h"
#include "core/report/cellwriters.h"
#include "dataio/instructions/datashared.h"
#include "instructions/environment/rep.h"

namespace {

class ReplacingRepBinder : public IOUnitRepBinder {
 public:
  OutputTarget* OpenForWriting(const std::string& unit, bool binary) override {
    scope_.emplace(unit, binary ? kUnitBinary : 0);
    if (!scope_->unit()) return nullptr;
    target_.emplace(scope_->unit(), binary, scope_->keep_open());
    return &*target_;
  }
  void FinishWriting() override {
    // A unit left open (one open before) holds what it was given: it must
    // have reached the file.
    IOUnit* u = scope_ ? ResolvedIOUnit(scope_->unit()) : nullptr;
    if (u && u->stream && !FlushIOUnitStream(scope_->unit())) RaiseError(1808);
    if (scope_) scope_->Commit();
  }

 private:
  // Declared in this order so that the target goes before the scope that
  // removes an unfinished temporary.
  std::optional<datainstr::UnitWriteScope> scope_;
  std::optional<UnitOutputTarget> target_;
};

}  // namespace

std::unique_ptr<RepUnitBinder> MakeReplacingRepBinder() { return std::make_unique<ReplacingRepBinder>(); }
