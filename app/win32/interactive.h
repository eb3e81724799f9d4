// Interactive mode of the windowed program: the input and output windows'
// state, the units KEYBOARD and SCREEN on them, the pause of the interpreter
// while a window waits for the user, and the moves of the windows' roles.
#pragma once
#include <cstdint>

#include "app/model/iowindows.h"

class MOLVAppl;
class MOLVTextDocument;

// 1 in interactive mode, 0 in batch mode.
extern uint8_t InteractiveMode;

IOWindowState& IO();
// The active document when it is a program window, else null.
MOLVTextDocument* ActiveTextWindow();
void SetActiveTextWindow(MOLVTextDocument* window);

// The units SCREEN and KEYBOARD on the windows, and the paused loop.
void RegisterWindowUnits();
// KEYBOARD's reader and SCREEN's writer.
int WindowKeyboardRead(void* data, int prompt);
bool WindowScreenWrite(int message, void* data, const char* text, size_t length);

// Every document's notice 514: output idle (final closes the "Output" step).
void NotifyOutputIdle(bool final);
void SetRunState(IOWindow* window, int state);

// Whether the framework's message loop ends (the stop flag, the end of a
// pause, or a line queued by Enter).
bool InputPending();
// Abandons what the interpreter runs or reads: it is reset once the window
// procedure has returned.
void AbandonRun();
bool AbandonPending();
// Makes the message loop look at InputPending (after a sent message).
void WakeMessageLoop();

// The end of input or HAL: batch mode stops the run; interactive mode closes
// every document (each may ask to save, and a refusal keeps the program) and
// then ends the program.
void RequestProgramExit();

// The pause while a window waits for the user (a user menu).
void PauseInterpreter();
void ResumeInterpreter();
bool InterpreterPaused();
// Runs the message loop until the pause ends (inside the instruction that paused).
void RunPausedLoopNow();

// The role moves of the Window menu and the toolbar.
void UseForInput();
void UseForOutput();
void SplitIOWindows(bool horizontal);
// Interactive mode with an input window and no output window (the input
// window holds a program file): an untitled window takes the output, tiled
// below the input window, which stays active.
void EnsureOutputWindow();
void ClearProgram();
// Show Last Error: the caret where the failed line was taken.
void ShowLastError();

// Binds INPUT and OUTPUT to the windows and runs the interpreter until its
// loop ends; returns InteractiveMode afterwards.
uint8_t EnterInteractiveMode(MOLVAppl* app);
// Batch mode: no window keeps a role.
void DropWindowRoles();
