/*
 * Does the counted disk operations behind data files and builds on them the replacement of a whole
 * file. Begin opens a uniquely named temporary beside the target, the caller fills it, and
 * TryCommit syncs it and renames it over the target, or copies it into the target when a rename
 * would lose other links or the owner. Commit wraps TryCommit and raises its error codes. The
 * platform hooks, the operation counter and the number of the operation to fail are shared by all
 * calls in the process.
 */
#include "dataio/native/fileops.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace fs = std::filesystem;

namespace {
bool FlushOnly(std::FILE* stream) { return std::fflush(stream) == 0; }

// sync is never null, because both setters put FlushOnly in place of a null, so it is called
// without a test; the other hooks are optional and tested before use.
FilePlatformHooks g_hooks{FlushOnly, nullptr, nullptr, nullptr, nullptr, nullptr};
int64_t g_fail_at = 0;
int64_t g_count = 0;

// Counts one write operation; false when it is the one chosen to fail.
bool Allowed() {
  ++g_count;
  // With g_fail_at 3, operations 1 and 2 pass, 3 is refused and 4 passes again, so what runs after
  // the failure works normally. Counting starts at 1, which leaves 0 free to mean no failure.
  return g_fail_at == 0 || g_count != g_fail_at;
}

// The mark of a replacement's temporary: the target's name, this, and six
// characters that make it unique.
constexpr const char* kTemporaryMark = ".$$$";
constexpr size_t kUniqueLength = 6;

std::string UniqueSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (size_t i = 0; i < kUniqueLength; ++i) s += kChars[generator() % (sizeof kChars - 1)];
  return s;
}

// A new file that did not exist before (exclusive creation, as mkstemp
// makes it; the mode is the usual one for new files).
std::FILE* CreateUnique(const std::string& prefix, std::string* path) {
  for (int tries = 0; tries < 100; ++tries) {
    const std::string candidate = prefix + UniqueSuffix();
    if (!WriteAllowed(candidate)) return nullptr;
    // The x flag refuses an existing file, so a name already in use is never truncated.
    std::FILE* f = std::fopen(candidate.c_str(), "w+bx");
    if (f) {
      *path = candidate;
      return f;
    }
    // Only a name already taken is worth another draw; a folder that refuses new files would
    // refuse all 100.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool SyncFolder(const std::string& folder) {
  if (!Allowed()) return false;
  return !g_hooks.sync_directory || g_hooks.sync_directory(folder);
}
}  // namespace

bool SyncReplacementFolder(const std::string& folder) { return SyncFolder(folder); }

bool DataFileWrite(std::FILE* stream, const void* bytes, size_t length) {
  if (!Allowed()) return false;
  return std::fwrite(bytes, 1, length, stream) == length;
}

bool DataFileFlush(std::FILE* stream) {
  if (!Allowed()) return false;
  return std::fflush(stream) == 0;
}

bool DataFileSync(std::FILE* stream) {
  if (!Allowed()) return false;
  if (std::fflush(stream) != 0) return false;
  // The buffer had to go out first: a system sync covers only what has left the stream's buffer.
  return g_hooks.sync(stream);
}

void DataFileStartWriteback(std::FILE* stream) {
  if (std::fflush(stream) == 0 && g_hooks.start_writeback) g_hooks.start_writeback(stream);
}

// Bypasses Allowed() because g_count is a plain integer, which several threads must not change at
// once.
bool DataFileSyncAhead(std::FILE* stream) { return std::fflush(stream) == 0 && g_hooks.sync(stream); }

bool DataFileCopyBytes(std::FILE* from, std::FILE* to) {
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  if (g_hooks.copy_file) {
    // One write operation, whatever the size.
    if (!Allowed() || std::fflush(to) != 0) return false;
    // The flush above puts bytes written earlier ahead of the copy. A 0 here falls through to the
    // loop below, whose writes then count as operations of their own.
    const int done = g_hooks.copy_file(from, to);
    if (done != 0) return done > 0;
  }
  char buffer[1 << 16];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, from);
    if (n > 0 && !DataFileWrite(to, buffer, n)) return false;
    // A short read is the end or an error, and ferror tells which. A file of exactly 65536 bytes
    // needs a second read, which gets 0 bytes, writes nothing and ends the loop.
    if (n < sizeof buffer) return std::ferror(from) == 0;
  }
}

bool DataFileRename(const char* from, const char* to) {
  if (!Allowed() || !WriteAllowed(from) || !WriteAllowed(to)) return false;
  return std::rename(from, to) == 0;
}

FilePlatformHooks SetFilePlatformHooks(const FilePlatformHooks& hooks) {
  const FilePlatformHooks old = g_hooks;
  g_hooks.sync = hooks.sync ? hooks.sync : FlushOnly;
  g_hooks.sync_directory = hooks.sync_directory;
  g_hooks.keep_owner = hooks.keep_owner;
  g_hooks.file_number = hooks.file_number;
  g_hooks.start_writeback = hooks.start_writeback;
  g_hooks.copy_file = hooks.copy_file;
  return old;
}

FileSyncHook SetFileSyncHook(FileSyncHook hook) {
  const FileSyncHook old = g_hooks.sync;
  g_hooks.sync = hook ? hook : FlushOnly;
  return old;
}

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity id;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return id;
  id.size = static_cast<int64_t>(size);
  const auto time = fs::last_write_time(path, ec);
  if (!ec) id.changed = static_cast<int64_t>(time.time_since_epoch().count());
  if (g_hooks.file_number) g_hooks.file_number(path, &id.device, &id.inode);
  return id;
}

std::string ResolveLinks(const std::string& path) {
  fs::path p(path);
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(p, ec)) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c.
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::vector<std::string> StaleReplacementFiles(const std::string& path) {
  std::vector<std::string> found;
  const fs::path target(ResolveLinks(NormalizePath(path)));
  const std::string prefix = target.filename().string() + kTemporaryMark;
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(target.string()), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // For x.dat the prefix is x.dat.$$$ with 9 characters, so only names of 15 characters match;
    // the last six are not examined.
    if (name.size() == prefix.size() + kUniqueLength && name.compare(0, prefix.size(), prefix) == 0)
      found.push_back(it->path().string());
  }
  return found;
}

// ---- FileReplacement ------------------------------------------------------------

bool FileReplacement::Begin(const std::string& path, bool binary, bool keep) {
  // Runs before the fields are reset, since it needs the old ones to close and remove what an
  // unfinished replacement left.
  Discard();
  content_synced_ = false;
  target_ = ResolveLinks(NormalizePath(path));
  temporary_.clear();
  owns_stream_ = true;
  stream_writes_target_ = false;
  std::error_code ec;
  const fs::file_status status = fs::status(target_, ec);
  direct_ = fs::exists(status) && !fs::is_regular_file(status);
  if (direct_) {
    // A device or a pipe has no content to keep whole.
    if (!WriteAllowed(target_)) return false;
    stream_ = std::fopen(target_.c_str(), keep ? (binary ? "ab" : "a") : (binary ? "wb" : "w"));
    active_ = stream_ != nullptr;
    stream_writes_target_ = active_;
    return active_;
  }
  stream_ = CreateUnique(target_ + kTemporaryMark, &temporary_);
  if (!stream_) return false;
  // Set before the copy, because Discard removes the temporary only while active_ is set.
  active_ = true;
  if (keep && fs::exists(status)) {
    std::FILE* old = std::fopen(target_.c_str(), "rb");
    const bool copied = old && DataFileCopyBytes(old, stream_);
    if (old) std::fclose(old);
    if (!copied) {
      Discard();
      RaiseError(1808);
    }
  }
  return true;
}

int FileReplacement::TryCommit(std::FILE* open_stream, bool sync_folder, std::string* first, std::string* second) {
  if (!active_) return 0;
  if (direct_) {
    std::FILE* f = open_stream ? open_stream : (owns_stream_ ? stream_ : nullptr);
    const bool ok = !f || (DataFileFlush(f) && !std::ferror(f));
    if (owns_stream_ && stream_ && stream_ != open_stream) std::fclose(stream_);
    stream_ = nullptr;
    active_ = false;
    return ok ? 0 : 1808;
  }
  // The new content reaches the disk before it takes the target's place.
  bool ok;
  if (open_stream) {
    ok = DataFileSync(open_stream) && !std::ferror(open_stream);
  } else if (owns_stream_ && stream_) {
    ok = (content_synced_ || DataFileSync(stream_)) && !std::ferror(stream_);
  } else {
    // The caller has closed the stream, so the file is opened again, with rb+ to keep its content.
    std::FILE* f = std::fopen(temporary_.c_str(), "rb+");
    ok = f && DataFileSync(f);
    if (f && std::fclose(f) != 0) ok = false;
  }
  if (owns_stream_ && stream_ && stream_ != open_stream) {
    if (std::fclose(stream_) != 0) ok = false;
  }
  stream_ = nullptr;
  if (!ok) {
    Discard();
    return 1808;
  }
  std::error_code ec;
  bool in_place = false;
  // A target that does not exist yet has no mode, links or owner to keep and goes straight to the
  // rename.
  if (fs::exists(target_, ec)) {
    fs::permissions(temporary_, fs::status(target_, ec).permissions(), fs::perm_options::replace, ec);
    // Other names of the file must see the new content; a file whose owner
    // we cannot give the new one keeps its own.
    if (fs::hard_link_count(target_, ec) > 1 || ec) in_place = true;
    if (g_hooks.keep_owner && !g_hooks.keep_owner(temporary_, target_)) in_place = true;
  }
  if (!in_place) {
    if (!DataFileRename(temporary_.c_str(), target_.c_str())) {
      *first = temporary_, *second = target_;
      Discard();
      return 1835;
    }
    active_ = false;
    temporary_.clear();
    stream_writes_target_ = open_stream != nullptr;
    return !sync_folder || SyncFolder(FolderOf(target_)) ? 0 : -1;
  }
  // Rewritten in place from the synced temporary, which stays until the
  // target is whole again.
  std::FILE* from = std::fopen(temporary_.c_str(), "rb");
  // rb+ writes into the existing file, which keeps its links and owner; opening with w would empty
  // it before a byte was copied.
  std::FILE* to = WriteAllowed(target_) ? std::fopen(target_.c_str(), "rb+") : nullptr;
  if (!to) {
    if (from) std::fclose(from);
    Discard();
    return 1808;
  }
  bool done = from && DataFileCopyBytes(from, to) && DataFileFlush(to);
  const auto size = fs::file_size(temporary_, ec);
  // Cuts off the rest of a longer old file: 60 new bytes over 100 old ones leave 40 to remove. The
  // flush above comes first so that no buffered byte lands after the cut.
  if (done && !ec) fs::resize_file(target_, size, ec);
  done = done && !ec && DataFileSync(to);
  if (from) std::fclose(from);
  if (std::fclose(to) != 0) done = false;
  // Cleared before the result is looked at, so that a failed rewrite does not let Discard delete
  // the temporary, which still holds the new content.
  active_ = false;
  if (!done) {
    *first = target_, *second = temporary_;
    return 1874;
  }
  std::remove(temporary_.c_str());
  temporary_.clear();
  return 0;
}

bool FileReplacement::Commit(std::FILE* open_stream, bool sync_folder) {
  std::string first, second;
  const int code = TryCommit(open_stream, sync_folder, &first, &second);
  if (code == 1835 || code == 1874) RaiseError(code, first, second);
  if (code > 0) RaiseError(code);
  return code == 0;
}

bool FileReplacement::TargetWritable() const {
  std::FILE* f = WriteAllowed(target_) ? std::fopen(target_.c_str(), "rb+") : nullptr;
  if (f) std::fclose(f);
  return f != nullptr;
}

void FileReplacement::Discard() {
  if (owns_stream_ && stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (active_ && !direct_ && !temporary_.empty()) std::remove(temporary_.c_str());
  active_ = false;
}

void FailDataFileWriteAt(int64_t k) {
  g_fail_at = k;
  g_count = 0;
}

int64_t DataFileWriteCount() { return g_count; }

void BeginReplacementOrRaise(FileReplacement* r, const std::string& path) {
  // Begin sets the target before it can fail, so the test below looks at this path.
  if (r->Begin(path, true, false)) return;
  // A file that could be rewritten in place but not replaced: its folder
  // takes no new file. Otherwise the file cannot be made at all.
  if (r->TargetWritable()) RaiseError(1871, FolderOf(r->target()), path);
  RaiseError(1803, path);
}
