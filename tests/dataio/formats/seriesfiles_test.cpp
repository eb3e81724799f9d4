// The refusals of the series-file and format writers and readers, as a
// program meets them: each ends the run with its numbered message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/program_fixture.h"

namespace {

// Puts damaged files into the scratch folder, where the programs under test open them by bare
// name.
class SeriesFilesTest : public ScratchFolderRunTest {
 protected:
  SeriesFilesTest() : ScratchFolderRunTest("seriesfiles") {}
  void WriteFile(const char* name, const std::string& bytes) {
    // Binary mode keeps each line end a single byte on every platform.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
};

// Each case's program begins with this: a quarterly calendar from 1990:01 and a series X of three
// entries. The statements of the case follow and may replace the calendar, as the panel case does.
const std::string kQuarterly = "ENV NOECHO\nCALENDAR(Q) 1990 1\nALLOCATE 3\nSET X = T\n";

TEST_F(SeriesFilesTest, RefusalsEndTheRunWithTheirMessage) {
  // Three empty lines, the series name, and the blank that opens the fifth line, where each file
  // puts its own frequency and dates.
  const std::string head = "\n\n\n X\n ";
  // Ends that fifth line, then adds the line of 79 equals signs and one row of data. The files
  // differ only in their description.
  const std::string rule = "\n\n" + std::string(79, '=') + "\n   1990:01      1.00000000\n";
  WriteFile("fortnight.por", head + "Fortnightly Data From 1990:01:01 To 1990:01:01" + rule);
  // A quarterly year has four periods, so 07 is no start.
  WriteFile("badstart.por", head + "Quarterly Data From 1990:07 To 1991:01" + rule);
  WriteFile("nostart.por", head + "Quarterly Data" + rule);
  // With three positions a day, //4 lies one past the last.
  WriteFile("position.por", head + "3/Day of Monthly Data From 2000:01//4 To 2000:02//1" + rule);
  // A panel date needs its individual before a //, and a bare 3 has none.
  WriteFile("individual.por", head + "Panel(6) of Irregular Data From 3 To 9" + rule);
  WriteFile("nopanel.por", head + "Panel(0) of Annual Data From 1//1990:01 To 1//1990:01" + rule);
  // Written with each individual's years from 1990, read with them from 1989:
  // the row of entry 18 is labelled 3//1995, which that calendar puts at 19.
  const std::string shifted_panel =
      "CALENDAR(A,PANEL=6) 1990\nALLOCATE 40\nSET Y 3 37 = T\nOPEN COPY p.por\nCOPY(FORMAT=PORTABLE) / Y\n"
      "CLOSE COPY\nCALENDAR(A,PANEL=6) 1989\nOPEN DATA p.por\nDATA(FORMAT=PORTABLE) / Y\n";
  // The messages are looked for as parts of the output, so "## " accepts any numbered error. In
  // the last case entries 3 and 37, at six years each, are 1//1992 and 7//1990, the dates its
  // message names. That row points into shifted_panel, which must outlive the loop.
  const struct {
    const char* statements;
    const char* message;
  } cases[] = {
      {"COPY(UNIT=OUTPUT,FORMAT=\"(2F10.3)\",ORG=OBS,DATES) / X\n", "The descriptor F cannot write a DATE"},
      {"COPY(UNIT=OUTPUT,FORMAT=\"(A8)\") / X\n", "The descriptor A cannot write a REAL"},
      {"SET X 2 2 = %NA\nCOPY(UNIT=OUTPUT,FORMAT=\"(F8.1,A3)\",ORG=OBS) / X X\n",
       "The descriptor A cannot write a REAL"},
      {"OPEN DATA fortnight.por\nDATA(FORMAT=PORTABLE) / X\n", "Unknown frequency Fortnightly in the PORTABLE file"},
      {"OPEN DATA badstart.por\nDATA(FORMAT=PORTABLE) / X\n", "Damaged PORTABLE file: start date \"1990:07\""},
      {"OPEN DATA nostart.por\nDATA(FORMAT=PORTABLE) / X\n", "Damaged PORTABLE file: start date \"\""},
      {"DATA(FORMAT=BINARY,UNIT=INPUT) / X\n", "## "},
      {"OPEN DATA position.por\nDATA(FORMAT=PORTABLE) / X\n", "Damaged PORTABLE file: start date \"2000:01//4\""},
      {"OPEN DATA individual.por\nDATA(FORMAT=PORTABLE) / X\n", "Damaged PORTABLE file: start date \"3\""},
      {"OPEN DATA nopanel.por\nDATA(FORMAT=PORTABLE) / X\n", "Unknown frequency Panel(0)"},
      {shifted_panel.c_str(), "PORTABLE series Y, 1//1992:01 to 7//1990:01, needs the Panel(6) of Annual calendar"},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string out = Run(kQuarterly + c.statements, &status);
    // Both checks are needed: a message alone could come from a program that went on to finish
    // normally, and a failing status alone could have another cause.
    EXPECT_NE(status, 0) << c.statements << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.statements << out;
  }
}

}  // namespace
