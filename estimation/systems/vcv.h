#pragma once

// VCV and RATIO: moment matrices of series lists and their likelihood-ratio test.
void RegisterVcvInstructions();
