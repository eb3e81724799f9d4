// The POSIX side of replacing files whole: fsync of a file and of its folder,
// early writeback, copies inside the system, owners, and file numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/session.h"
#include "dataio/native/fileops.h"

namespace {
bool SyncFile(std::FILE* f) { return fsync(fileno(f)) == 0; }

// Asynchronous: the pages go to the disk while the program goes on.
void StartWriteback(std::FILE* f) { sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE); }

// copy_file_range copies inside the system; every few megabytes the part
// copied is sent on to the disk, so that the sync before the rename finds
// little left to write.
int CopyFile(std::FILE* from, std::FILE* to) {
  constexpr size_t kStep = size_t{32} << 20;
  const int in = fileno(from), out = fileno(to);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const off_t start = lseek(out, 0, SEEK_CUR);
  if (start < 0) return 0;
  off_t read_at = 0;
  while (read_at < st.st_size) {
    const size_t want = static_cast<size_t>(std::min<off_t>(st.st_size - read_at, static_cast<off_t>(kStep)));
    const ssize_t n = copy_file_range(in, &read_at, out, nullptr, want, 0);
    if (n < 0 && read_at == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
      return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;  // the file ends sooner than it said
    sync_file_range(out, start + read_at - n, n, SYNC_FILE_RANGE_WRITE);
  }
  // The stream writes on after the copy.
  return std::fseek(to, static_cast<long>(start + read_at), SEEK_SET) == 0 ? 1 : -1;
}

bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that cannot sync a folder (EINVAL) has nothing to make durable.
  const bool ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

bool KeepOwner(const std::string& file, const std::string& model) {
  struct stat want, have;
  if (stat(model.c_str(), &want) != 0 || stat(file.c_str(), &have) != 0) return false;
  if (want.st_uid == have.st_uid && want.st_gid == have.st_gid) return true;
  return chown(file.c_str(), want.st_uid, want.st_gid) == 0;
}

bool FileNumber(const std::string& path, uint64_t* device, uint64_t* inode) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return true;
}
}  // namespace

void InstallFilePlatformHooks() {
  SetFilePlatformHooks({SyncFile, SyncFolder, KeepOwner, FileNumber, StartWriteback, CopyFile});
}
