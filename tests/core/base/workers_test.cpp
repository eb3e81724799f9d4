// The worker pool when parts fail: a part's exception (on a helper thread or
// the caller's) reaches the caller only after every part begun has ended, so
// nothing the parts use is gone while one still runs; the pool serves the
// next job as before.
#include "core/base/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ThreadsScope {
  explicit ThreadsScope(int n) { SetWorkerThreads(n); }
  ~ThreadsScope() { SetWorkerThreads(0); }
};

// Waits (up to a few seconds) until the condition holds.
template <class Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(WorkerPool, AHelperThreadsExceptionReachesTheCallerAfterEveryPart) {
  ThreadsScope threads(4);
  const auto caller = std::this_thread::get_id();
  for (int round = 0; round < 20; ++round) {
    // Storage the parts write into, gone as soon as the exception leaves.
    auto cells = std::make_unique<std::vector<int>>(64, 0);
    std::atomic<int> running{0}, thrown{0};
    std::atomic<int> running_at_throw{-1};
    try {
      RunParts(64, [&](int part) {
        ++running;
        if (std::this_thread::get_id() != caller) {
          ++thrown;
          --running;
          throw std::runtime_error("part " + std::to_string(part));
        }
        // The caller's parts outlast the helpers' failures.
        WaitFor([&] { return thrown.load() > 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        (*cells)[static_cast<size_t>(part)] = 1;
        --running;
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      running_at_throw = running.load();
      EXPECT_EQ(std::string(e.what()).rfind("part ", 0), 0u) << e.what();
    }
    cells.reset();
    EXPECT_EQ(running_at_throw.load(), 0);
    EXPECT_GT(thrown.load(), 0);
  }
  // The pool goes on serving.
  std::vector<int> done(1000, 0);
  RunParts(1000, [&](int part) { done[static_cast<size_t>(part)] = part + 1; });
  for (int k = 0; k < 1000; ++k) ASSERT_EQ(done[static_cast<size_t>(k)], k + 1);
}

// Allocations that fail on any thread, as a read of a large table meets
// them under a memory limit: the first failure is the caller's to handle.
TEST(WorkerPool, FailedAllocationsInPartsReachTheCaller) {
  for (int n : {1, 3, 8}) {
    ThreadsScope threads(n);
    std::atomic<int> running{0};
    int caught = 0;
    for (int round = 0; round < 10; ++round) {
      try {
        RunParts(40, [&](int part) {
          ++running;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          --running;
          if (part % 7 == round % 7) throw std::bad_alloc();
        });
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(running.load(), 0);
        ++caught;
      }
    }
    EXPECT_EQ(caught, 10) << n << " threads";
  }
}

TEST(WorkerPool, TheCallersOwnWorkMayFailWhileThePartsRun) {
  ThreadsScope threads(4);
  std::atomic<int> finished{0};
  try {
    RunPartsBeside(
        16,
        [&](int) {
          std::this_thread::sleep_for(std::chrono::milliseconds(3));
          ++finished;
        },
        [] { throw std::runtime_error("own"); });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "own");
    EXPECT_EQ(finished.load(), 16);
  }
  // A part's failure and the caller's own: the caller's goes on.
  try {
    RunPartsBeside(
        16, [](int part) { if (part == 3) throw std::bad_alloc(); },
        [] { throw std::runtime_error("own"); });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "own");
  }
}

}  // namespace

namespace {

// A part that runs parts of its own, and two threads that run parts at
// once: each job is done whole (the pool serves one, the others run on
// their own threads).
TEST(WorkerPool, NestedAndConcurrentJobsAreDoneWhole) {
  ThreadsScope threads(4);
  std::vector<std::atomic<int>> cells(8 * 16);
  RunParts(8, [&](int outer) { RunParts(16, [&](int inner) { ++cells[static_cast<size_t>(outer * 16 + inner)]; }); });
  for (const auto& c : cells) ASSERT_EQ(c.load(), 1);
  std::atomic<int> sums[2] = {0, 0};
  auto job = [&](int which) {
    for (int round = 0; round < 200; ++round) RunParts(10, [&](int part) { sums[which] += part; });
  };
  std::thread other(job, 1);
  job(0);
  other.join();
  EXPECT_EQ(sums[0].load(), 200 * 45);
  EXPECT_EQ(sums[1].load(), 200 * 45);
}

}  // namespace
