// Bulk work split over threads: the text readers and writers convert blocks
// of lines on several threads. The work run there touches no interpreter
// state: it raises no error, prints nothing and writes only its own part, so
// the result never depends on the number of threads.
#pragma once
#include <functional>

// Threads for bulk work: the environment variable MOLV_THREADS when it holds
// 1 to 64, else the machine's processors, at most 8.
int WorkerThreads();
// Fixes the count (n > 0) or returns to the default (0); for tests.
void SetWorkerThreads(int n);
// Runs work(0) ... work(parts - 1) on up to WorkerThreads() threads, the
// caller's among them, and returns when all have finished. A part that
// throws (on any thread) leaves the parts not yet begun undone; its
// exception (the first one) goes on from the caller once every part begun
// has ended, so nothing the parts use goes while one still runs.
void RunParts(int parts, const std::function<void(int part)>& work);
// The same while the caller first runs `own` (which may raise: the parts
// are finished before the error goes on, own's before a part's), then joins
// in taking parts: work that must stay on the caller's thread (writing what
// the previous parts made, say) overlaps the parts.
void RunPartsBeside(int parts, const std::function<void(int part)>& work, const std::function<void()>& own);
