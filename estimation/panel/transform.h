// PANEL and PFO: panel transformations and panel-organised series.
#pragma once

void RegisterPanelTransformInstructions();
