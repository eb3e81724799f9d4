// Compiling expressions of a shape already compiled (see exprshapes.cpp).
#pragma once

// Compiles the expression at the reader as compile(template_word, context)
// would, taking the words of a line of a known shape from the store.
int CompileThroughShapes(int template_word, int context, int (*compile)(int, int));
