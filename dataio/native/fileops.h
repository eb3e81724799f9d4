// The file operations through which data files are written, replaced and
// removed. Each write, flush, sync and rename counts as one write operation;
// tests can make the k-th one fail to show that nothing is lost on any failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// False when the bytes could not all be written.
bool DataFileWrite(std::FILE* stream, const void* bytes, size_t length);
// Flushes the stream's buffer; false on failure.
bool DataFileFlush(std::FILE* stream);
// Flushes, then makes the file's contents durable through the sync hook.
bool DataFileSync(std::FILE* stream);
// Flushes the stream and starts writing its file to the disk (where the
// platform can) without waiting: a hint before a sync, which still checks
// everything; a failed flush leaves the stream's error set.
void DataFileStartWriteback(std::FILE* stream);
// Copies everything of from (read from its start) to the end of to; false
// when a read or a write fails.
bool DataFileCopyBytes(std::FILE* from, std::FILE* to);
// Renames a file over another one (replacing it); false on failure.
bool DataFileRename(const char* from, const char* to);

// What tells one file from another: its device and file number where the
// platform gives them, with its size and time of last change.
struct FileIdentity {
  uint64_t device = 0, inode = 0;
  int64_t size = -1;
  int64_t changed = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Where the platform does what portable code cannot (the program installs
// POSIX ones); the defaults only flush, keep no owner and know no file numbers.
struct FilePlatformHooks {
  bool (*sync)(std::FILE* stream) = nullptr;
  // Makes a rename in the folder durable.
  bool (*sync_directory)(const std::string& folder) = nullptr;
  // Gives the file the owner and group of the model; false when that is not
  // allowed.
  bool (*keep_owner)(const std::string& file, const std::string& model) = nullptr;
  // Device and file number of the file at the path; false when unknown.
  bool (*file_number)(const std::string& path, uint64_t* device, uint64_t* inode) = nullptr;
  // Starts writing what the file holds to the disk without waiting for it,
  // so that a later sync has less to wait for.
  void (*start_writeback)(std::FILE* stream) = nullptr;
  // Copies all of from (from its start) to the end of to, the bytes never
  // passing through the program and the copy starting on its way to the
  // disk as it goes: 1 when done, 0 when the system cannot (nothing was
  // copied), -1 when it failed.
  int (*copy_file)(std::FILE* from, std::FILE* to) = nullptr;
};
// Installs the hooks (null members keep the defaults); returns the old set.
FilePlatformHooks SetFilePlatformHooks(const FilePlatformHooks& hooks);
// Where the platform makes a file durable (the program installs fsync); the
// default only flushes the stream.
using FileSyncHook = bool (*)(std::FILE* stream);
FileSyncHook SetFileSyncHook(FileSyncHook hook);

// The identity of the file at the path (size -1 when there is none).
FileIdentity IdentifyFile(const std::string& path);
// The path a write to the named file reaches: symbolic links followed to
// their target (also one that does not exist yet).
std::string ResolveLinks(const std::string& path);
// The folder of a path ("." for a bare name).
std::string FolderOf(const std::string& path);
// Temporaries of earlier replacements of the file that were never finished
// (a killed program leaves them): their paths.
std::vector<std::string> StaleReplacementFiles(const std::string& path);

// A file the user names, replaced whole: the new content goes to a file with
// a unique name in the target's folder (symbolic links followed), which is
// synced, given the target's mode and owner, renamed over the target, and the
// folder synced. A target with other hard links, or whose owner cannot be
// kept, is rewritten in place from the synced temporary instead, so that all
// its names see the new content. A target that is no regular file (a device)
// is written directly. Until Commit the target is untouched; a replacement
// never committed removes its temporary.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement() { Discard(); }

  // Opens the new content's stream (with keep, holding the target's content
  // to be appended to). False when no file can be made in the target's
  // folder (or the device cannot be opened).
  bool Begin(const std::string& path, bool binary, bool keep);
  std::FILE* stream() const { return stream_; }
  // The caller closes the stream itself from now on (Commit reopens the
  // temporary to sync it when it is closed).
  void ReleaseStream() { owns_stream_ = false; }
  bool direct() const { return direct_; }
  // After a failed Begin: whether the target exists and could have been
  // written in place (then only its folder refused the new file).
  bool TargetWritable() const;
  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }
  // The temporary takes the target's place: error 1808 (1835 for the rename)
  // on a failure before the target changed, the temporary removed; 1874 when
  // an in-place rewrite failed midway, the temporary kept and named. A stream
  // the caller still holds open on the new content is passed and stays open;
  // afterwards it writes the target unless the target was rewritten in place
  // (stream_writes_target()).
  // Answers false when only the final sync of the folder failed: the target
  // then holds the new content, not yet known to be durable (the caller
  // reports error 1808 once its own state follows the file).
  // Without sync_folder the caller syncs the folder with a later commit there.
  [[nodiscard]] bool Commit(std::FILE* open_stream, bool sync_folder = true);
  // Commit without raising (for windows, which report in their own way): 0
  // when done, -1 when only the folder's final sync failed, else the error
  // number Commit raises, its arguments in first and second (1835, 1874).
  int TryCommit(std::FILE* open_stream, bool sync_folder, std::string* first, std::string* second);
  bool stream_writes_target() const { return stream_writes_target_; }
  // Closes what is still ours and removes the temporary.
  void Discard();
  // The new content in our stream was synced by the caller
  // (DataFileSyncAhead) and nothing was written since: Commit does not sync
  // it again (a sync costs the disk a cache flush even with nothing to write).
  void ContentSynced() { content_synced_ = true; }

 private:
  std::FILE* stream_ = nullptr;
  bool owns_stream_ = true;
  bool direct_ = false;
  bool active_ = false;
  bool stream_writes_target_ = false;
  bool content_synced_ = false;
  std::string target_, temporary_;
};

// Makes the renames of replacements committed without their folder's sync
// durable (one sync for many files); false on failure.
bool SyncReplacementFolder(const std::string& folder);
// Sends a stream's content to the disk ahead of the commit that needs it:
// flushed and synced, not counted as a write operation, and safe on a worker
// thread (several files synced at once share the disk's journal commits).
// A false must fail the file's replacement: the disk reports a failed sync
// once only, so the commit's own sync could succeed after it.
bool DataFileSyncAhead(std::FILE* stream);

// Begins the replacement of a binary file: error 1871 when the target could
// be written in place but its folder takes no new file, else 1803.
void BeginReplacementOrRaise(FileReplacement* replacement, const std::string& path);

// Fault injection for tests: the k-th write operation from now fails (0: none).
void FailDataFileWriteAt(int64_t k);
// Write operations counted since the last FailDataFileWriteAt.
int64_t DataFileWriteCount();
