/*
 * Declares the call that registers MAXIMIZE with its options and handler.
 */
#pragma once

void RegisterMaximizeInstruction();
