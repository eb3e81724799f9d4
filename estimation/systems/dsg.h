#pragma once

// DSG: linear rational-expectations models linearised and solved by QZ.
void RegisterDsgInstruction();
