/*
 * Brings the estimation subsystem into the program by calling the register or install functions of
 * its parts one after another. Nothing is estimated here: the calls only put the instructions in
 * place, and the fitting code runs later, when an instruction is used. Besides the instructions,
 * the store for the last regression and the find reporter are installed.
 */
#include "estimation/estimation.h"

#include "estimation/limited/binary.h"
#include "estimation/limited/ddv.h"
#include "estimation/limited/ldv.h"
#include "estimation/limited/prj.h"
#include "estimation/linear/ar1.h"
#include "estimation/linear/crossproduct.h"
#include "estimation/linear/linreg.h"
#include "estimation/linear/rls.h"
#include "estimation/linear/rreg.h"
#include "estimation/linear/stepwise.h"
#include "estimation/linear/sweep.h"
#include "estimation/nonlinear/findreport.h"
#include "estimation/nonlinear/maximize.h"
#include "estimation/nonlinear/nlls.h"
#include "estimation/panel/pregress.h"
#include "estimation/panel/pstats.h"
#include "estimation/panel/transform.h"
#include "estimation/results/laststore.h"
#include "estimation/systems/cvmodel.h"
#include "estimation/systems/dsg.h"
#include "estimation/systems/iterate.h"
#include "estimation/systems/lqprog.h"
#include "estimation/systems/nlsystem.h"
#include "estimation/systems/sur.h"
#include "estimation/systems/vcv.h"
#include "estimation/tests/cdf.h"
#include "estimation/tests/coeftests.h"
#include "estimation/tests/restrict.h"

// A new estimation instruction needs its header included above and its register call added to this
// list.
void RegisterEstimationInstructions() {
  InstallLastRegressionStore();
  RegisterCrossProductInstructions();
  RegisterLinregInstruction();
  RegisterStepwiseInstruction();
  RegisterRlsInstruction();
  RegisterRregInstruction();
  RegisterSweepInstruction();
  RegisterAr1Instruction();
  RegisterCdfInstruction();
  RegisterCoefficientTestInstructions();
  RegisterRestrictionInstructions();
  InstallFindReporter();
  RegisterNllsInstruction();
  RegisterMaximizeInstruction();
  RegisterIterateInstruction();
  RegisterLqprogInstruction();
  RegisterBinaryChoiceInstructions();
  RegisterDdvInstruction();
  RegisterLdvInstruction();
  RegisterPrjInstruction();
  RegisterVcvInstructions();
  RegisterSurInstruction();
  RegisterNlsystemInstruction();
  RegisterCvmodelInstruction();
  RegisterDsgInstruction();
  RegisterPanelTransformInstructions();
  RegisterPstatsInstruction();
  RegisterPregressInstruction();
}
