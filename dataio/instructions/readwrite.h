// READ, WRITE, INPUT, ENTER and QUERY: values between units and variables.
#pragma once

void RegisterReadWriteInstructions();
