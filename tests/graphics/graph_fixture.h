// Recordings made in a test, decoded, and the fixture of the recorder's tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "graphics/record/pages.h"
#include "graphics/record/recorder.h"
#include "tests/error_of.h"
#include "tests/graphics/graph_bytes.h"

// The records that `record` writes into a fresh recording (RecordStart left out).
inline std::vector<GraphRecord> Recorded(const std::function<void()>& record) {
  StartRecording(0, 0);
  record();
  std::vector<GraphRecord> all = DecodeRecords(RecordingBytes());
  DiscardRecording();
  all.erase(all.begin());
  return all;
}

// Quiet errors (message and unwind, no reset), a clean recorder and page state.
class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mode_ = SetErrorMode(kErrorQuiet);
    ResetGraphPageState();
    DiscardRecording();
    ResetGraphParameters();
  }
  void TearDown() override {
    ResetGraphPageState();
    DiscardRecording();
    SetErrorMode(saved_mode_);
  }
  ErrorMode saved_mode_ = kErrorNormal;
};
