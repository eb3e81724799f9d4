// The file operations through which data files are written, replaced and
// removed. Each write, flush, sync and rename counts as one write operation;
// tests can make the k-th one fail to show that nothing is lost on any failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// False when the bytes could not all be written.
bool DataFileWrite(std::FILE* stream, const void* bytes, size_t length);
// Flushes the stream's buffer; false on failure.
bool DataFileFlush(std::FILE* stream);
// Flushes, then makes the file's contents durable through the sync hook.
bool DataFileSync(std::FILE* stream);
// Copies everything of from (read from its start) to the end of to; false
// when a read or a write fails.
bool DataFileCopyBytes(std::FILE* from, std::FILE* to);
// Renames a file over another one (replacing it); false on failure.
bool DataFileRename(const char* from, const char* to);

// Where the platform makes a file durable (the program installs fsync); the
// default only flushes the stream.
using FileSyncHook = bool (*)(std::FILE* stream);
FileSyncHook SetFileSyncHook(FileSyncHook hook);

// Fault injection for tests: the k-th write operation from now fails (0: none).
void FailDataFileWriteAt(int64_t k);
// Write operations counted since the last FailDataFileWriteAt.
int64_t DataFileWriteCount();
