// The POSIX side of replacing files whole: fsync of a file and of its folder,
// early writeback, owners, and file numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/session.h"
#include "dataio/native/fileops.h"

namespace {
bool SyncFile(std::FILE* f) { return fsync(fileno(f)) == 0; }

// Asynchronous: the pages go to the disk while the program goes on.
void StartWriteback(std::FILE* f) { sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE); }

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

void InstallFilePlatformHooks() { SetFilePlatformHooks({SyncFile, SyncFolder, KeepOwner, FileNumber, StartWriteback}); }
