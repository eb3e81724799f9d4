// LQPROG: linear and quadratic programs over non-negative variables.
#pragma once

void RegisterLqprogInstruction();
