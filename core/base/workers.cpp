#include "core/base/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
int g_fixed = 0;

int DefaultThreads() {
  if (const char* env = std::getenv("MOLV_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && n >= 1 && n <= 64) return static_cast<int>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

// Helper threads, made when first needed and kept (a thread costs far more
// to start than a block of lines takes): each waits for the next job, takes
// parts until none is left, and reports when it has finished.
class Pool {
 public:
  void Run(int parts, int threads, const std::function<void(int)>& work, const std::function<void()>* own) {
    std::unique_lock lock(mutex_);
    while (static_cast<int>(helpers_.size()) < threads - 1) {
      try {
        helpers_.emplace_back([this] { Serve(); });
      } catch (...) {
        break;  // no more threads (or room for them) to be had: those there take the parts
      }
    }
    work_ = &work;
    parts_ = parts;
    next_.store(0);
    failure_ = nullptr;
    busy_ = static_cast<int>(helpers_.size());
    ++generation_;
    lock.unlock();
    wake_.notify_all();
    std::exception_ptr own_failure;
    if (own) {
      try {
        (*own)();
      } catch (...) {
        own_failure = std::current_exception();
      }
    }
    TakeParts(work, parts);
    // Every helper lets go of the work before it (and what it refers to)
    // may go: only then does a failure leave.
    lock.lock();
    done_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
    std::exception_ptr failure = own_failure ? own_failure : failure_;
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  // A part that fails keeps its exception for the caller (the first one
  // only) and leaves the parts not yet begun undone.
  void TakeParts(const std::function<void(int)>& work, int parts) {
    for (int p = next_.fetch_add(1); p < parts; p = next_.fetch_add(1)) {
      try {
        work(p);
      } catch (...) {
        next_.store(parts);
        std::lock_guard hold(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
    }
  }
  void Serve() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      const std::function<void(int)>* work = work_;
      const int parts = parts_;
      lock.unlock();
      TakeParts(*work, parts);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> helpers_;
  const std::function<void(int)>* work_ = nullptr;
  int parts_ = 0;
  int busy_ = 0;
  uint64_t generation_ = 0;
  std::atomic<int> next_{0};
  std::exception_ptr failure_;
};

// Never destroyed: its threads wait to the end of the process.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}
}  // namespace

int WorkerThreads() {
  static const int default_threads = DefaultThreads();
  return g_fixed > 0 ? g_fixed : default_threads;
}

void SetWorkerThreads(int n) { g_fixed = n > 0 ? n : 0; }

namespace {
// The pool serves one job at a time: a part that runs parts of its own, or
// a second thread while the pool is busy, runs them on its own thread.
std::atomic<bool> g_pool_busy{false};

void Run(int parts, const std::function<void(int part)>& work, const std::function<void()>* own) {
  const int threads = std::min(parts, WorkerThreads());
  if (threads <= 1 || g_pool_busy.exchange(true)) {
    if (own) (*own)();
    for (int p = 0; p < parts; ++p) work(p);
    return;
  }
  struct Free {
    ~Free() { g_pool_busy.store(false); }
  } free;
  ThePool().Run(parts, threads, work, own);
}
}  // namespace

void RunParts(int parts, const std::function<void(int part)>& work) {
  if (parts > 0) Run(parts, work, nullptr);
}

void RunPartsBeside(int parts, const std::function<void(int part)>& work, const std::function<void()>& own) {
  if (parts > 0)
    Run(parts, work, &own);
  else
    own();
}
