#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "datastore/CacheFolderLock.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Another instance removing the folder while this one creates and opens it makes this one
// create it again, never give up.
TEST(CacheFolderLockTest, FolderRemovedWhileTakenIsMadeAgain) {
    TempFolder folder;
    folder.MakeDataFolder();
    const std::string cache = folder.Cache().string();
    std::atomic<bool> done{false};
    std::thread remover([&] {
        // As instances ending one after another would: each removal a moment after the last.
        while (!done) {
            ::rmdir(cache.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    int failures = 0;
    int lastError = 0;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        int error = 0;
        if (!CacheFolderLock::Acquire(cache, error)) {
            ++failures;
            lastError = error;
        }
    }
    done = true;
    remover.join();
    EXPECT_EQ(failures, 0) << "last error: " << lastError;
}

} // namespace
