#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

// Lets several instances share one cache folder: each holds a shared lock on the folder while
// it uses it, and the folder is removed only by an instance that can take the lock exclusively,
// that is, when no other instance still uses it. The folder is opened once, never through a
// symbolic link, and its files are reached through that descriptor.
class CacheFolderLock {
public:
    // What Acquire does with what the folder holds when no other instance uses it.
    enum class Leftovers { Keep, Clear };

    // Creates the folder when it is missing and takes a shared lock on it; null when the folder
    // cannot be opened as a real folder (a symbolic link in its place included), with the
    // reason in error. If another instance removes the folder meanwhile, it is made again.
    // With Leftovers::Clear, a folder no other instance holds is emptied first: what is in it
    // was left by an instance that was killed. A private folder is the user's alone (0700), and
    // so is each missing folder leading to it, which is made as well.
    static std::unique_ptr<CacheFolderLock> Acquire(const FileSystem::Path& folder, int& error,
                                                    Leftovers leftovers = Leftovers::Keep,
                                                    FileSystem::Access access = FileSystem::Access::Shared);
    ~CacheFolderLock();
    CacheFolderLock(const CacheFolderLock&) = delete;
    CacheFolderLock& operator=(const CacheFolderLock&) = delete;

    // The open folder, for creating, reading and removing files by name inside it.
    int Descriptor() const noexcept { return fd_; }

    // Removes the folder and everything in it unless another instance holds it. Uses the lock
    // held, if any, and releases it. A symbolic link in the folder's place is removed, never
    // followed. Never throws; a failure leaves the folder.
    static void RemoveUnlessShared(const FileSystem::Path& folder, std::unique_ptr<CacheFolderLock> held) noexcept;
    // Removes every folder in the folder held, except the one named keep, that no instance holds.
    void RemoveUnheldFolders(const FileSystem::Path& folder, const std::string& keep) const noexcept;

private:
    explicit CacheFolderLock(int fd) : fd_(fd) {}
    int fd_;
};
