/*
 * Declares the registration of the binary probit and logit instructions.
 */
#pragma once

void RegisterBinaryChoiceInstructions();
