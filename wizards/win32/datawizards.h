// The Data menu's reading wizards: "Data (MOLV Format)" and "Data (Other
// Formats)". Each writes OPEN DATA, CALENDAR, ALL and DATA as one "Wizard
// Insertion"; true when something was written.
#pragma once

bool RunMolvDataWizard();
bool RunOtherDataWizard();
