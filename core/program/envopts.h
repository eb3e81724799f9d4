// Environment options: settings of the whole program set by ENV.
#pragma once
#include <cstdint>
#include <string>

extern bool EchoFlag;            // input from echoing sources is copied to the output
extern int32_t OutputColumns;    // 80..135
extern bool ShowGraphsFlag;
extern bool PrintGraphsFlag;
extern std::string GraphFilePattern;
extern int32_t GraphFileFormat;  // 0 none, 201 KPX, 202/203 PostScript, 205 HPGL, 206 WMF, 208 PIC

// Reads the options from the current input up to the end of the statement;
// with a text, that text is read instead (pushed back in front of a newline).
void ParseEnvironmentOptions(const char* text);
void ReadEnvironmentOptionsFromInput();
// ENV MOL opens a data file for editing through the handler the data
// subsystem installs; without one the option is error 9001.
using EnvMolHandler = void (*)(const char* file);
void SetEnvMolHandler(EnvMolHandler handler);
// Sets every environment option back to its value at start.
void ResetEnvironmentOptions();
