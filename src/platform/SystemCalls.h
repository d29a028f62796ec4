#pragma once

#include <sys/types.h>

// The few system calls the file operations make, behind one interface: the real calls by
// default, and in tests a stand-in that fails a chosen call with a chosen errno or records the
// order of the calls. Each returns what the system call returns and sets errno as it does.
class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    virtual int OpenAt(int folder, const char* name, int flags, mode_t mode) const;
    virtual ssize_t Write(int fd, const void* bytes, size_t size) const;
    virtual int Fsync(int fd) const;
    virtual int Close(int fd) const;
    virtual int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) const;
    virtual int UnlinkAt(int folder, const char* name, int flags) const;
    virtual int MakeFolderAt(int folder, const char* name, mode_t mode) const;
    virtual int AccessAt(int folder, const char* name, int mode) const;

    // The real calls.
    static const SystemCalls& Real();
};
