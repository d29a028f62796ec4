#pragma once

#include <memory>

#include "platform/AnsiString.h"

// Lets several instances share one cache folder: each holds a shared lock on the folder while
// it uses it, and the folder is removed only by an instance that can take the lock exclusively,
// that is, when no other instance still uses it.
class CacheFolderLock {
public:
    // Takes a shared lock on the folder; null when the folder cannot be opened. If another
    // instance removed the folder meanwhile, the folder is created again and locked anew.
    static std::unique_ptr<CacheFolderLock> Acquire(const AnsiString& folder);
    ~CacheFolderLock();
    CacheFolderLock(const CacheFolderLock&) = delete;
    CacheFolderLock& operator=(const CacheFolderLock&) = delete;

    // Removes the folder and everything in it unless another instance holds it. Uses the lock
    // held, if any, and releases it. Never throws; a failure leaves the folder.
    static void RemoveUnlessShared(const AnsiString& folder, std::unique_ptr<CacheFolderLock> held) noexcept;

private:
    explicit CacheFolderLock(int fd) : fd_(fd) {}
    int fd_;
};
