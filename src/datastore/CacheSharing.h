#pragma once

#include "platform/AnsiString.h"

// Whether instances other than the caller use a cache folder, told by the locks they hold on it.
// An instance reloads its list in place only when no other one shares its cache folder, so that
// none sees the files it reads change under it.
namespace CacheSharing {

// True when the folder is locked by more holders than the caller's own: pass heldHere when the
// calling process holds one lock on it itself. A missing folder is used by nobody. When the
// locks cannot be counted, a caller that holds one is told the folder is shared.
bool SharedByOthers(const AnsiString& cacheFolder, bool heldHere);

} // namespace CacheSharing
