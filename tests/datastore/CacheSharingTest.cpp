/*
 * Checks how the count of locks on a cache folder decides whether others share it, with the second
 * argument saying whether one of them is the caller's own.
 */
#include <gtest/gtest.h>

#include "datastore/CacheFolderLock.h"
#include "datastore/CacheSharing.h"
#include "support/TempFolder.h"

namespace {

TEST(CacheSharingTest, CountsTheLocksOfOtherHolders) {
    TempFolder folder;
    const std::string cache = folder.Cache().string();
    EXPECT_FALSE(CacheSharing::SharedByOthers(cache, false)) << "missing folder";
    std::filesystem::create_directories(folder.Cache());
    EXPECT_FALSE(CacheSharing::SharedByOthers(cache, false));

    int error = 0;
    const std::unique_ptr<CacheFolderLock> mine = CacheFolderLock::Acquire(cache, error);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(CacheSharing::SharedByOthers(cache, true));
    // The same single lock counts as someone else's once the caller says it holds none.
    EXPECT_TRUE(CacheSharing::SharedByOthers(cache, false));

    const std::unique_ptr<CacheFolderLock> another = CacheFolderLock::Acquire(cache, error);
    ASSERT_TRUE(another);
    EXPECT_TRUE(CacheSharing::SharedByOthers(cache, true));
}

} // namespace
