#pragma once

// SUR: linear systems by feasible GLS or system instrumental variables.
void RegisterSurInstruction();
