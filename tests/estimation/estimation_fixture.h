// A fresh workspace and an empty last-regression store for each test, a
// temporary level for the instruction-sized storage, and results blocks
// made to order.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "estimation/results/laststore.h"
#include "estimation/results/resultsblock.h"
#include "numerics/linalg/dense.h"
#include "tests/core/workspace_fixture.h"
#include "tests/numerics/message_capture.h"
#include "tests/output_capture.h"

// The printed text so far, the line in progress included.
struct CapturedOutput : OutputCapture {
  std::string Text() {
    FlushOutputLine();
    return text;
  }
};

class EstimationTest : public WorkspaceTest {
 protected:
  static void SetUpTestSuite() {
    static const bool installed =
        (InstallLastRegressionStore(), OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"), true);
    (void)installed;
  }
  void SetUp() override {
    WorkspaceTest::SetUp();
    ForgetLastRegression();
    MemPushTemp();
  }
  void TearDown() override {
    ForgetLastRegression();
    WorkspaceTest::TearDown();
  }

  // A block of n coefficients b_i = first + i with labels "B1" ..., a
  // diagonal covariance 1..n, regressors (series 0, lag i) and range 1..20.
  static ResultsBlock Block(int32_t n, uint8_t kind = 63, double first = 1.0) {
    ResultsBlock b;
    b.nreg = n;
    AllocateResultsArrays(&b, 0);
    b.kind = kind;
    for (int32_t i = 0; i < n; ++i) {
      b.coefficients[i] = first + i;
      b.covariance[PackedIndex(i, i)] = i + 1.0;
      b.regressors[i] = SeriesLagPair{0, i};
      std::snprintf(BlockLabel(&b, i), kRegressorLabelSize, "B%d", i + 1);
    }
    b.range.first = 1;
    b.range.last = 20;
    b.range.defaultsPending = false;
    b.hasCovariance = 1;
    b.statisticForm = kFormSmallSample;
    b.seesq = 1.0;
    return b;
  }

  // The reserved array's descriptor.
  static ArrayDescriptor* Reserved(const char* name) {
    SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
    return e != nullptr ? static_cast<ArrayDescriptor*>(e->data) : nullptr;
  }
  static double ReservedReal(const char* name) {
    SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
    return *static_cast<double*>(e->data);
  }
  static int32_t ReservedInteger(const char* name) {
    SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
    return *static_cast<int32_t*>(e->data);
  }
};
