#pragma once

#include "platform/Exception.h"

// A list update could not go on: a source that cannot be read, a list that fails validation, a
// data folder that cannot be written. The message tells the person what happened, in Japanese.
class EListUpdateError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EListUpdateError"; }
};

// The person cancelled a download.
class EListUpdateCancelled : public EListUpdateError {
public:
    EListUpdateCancelled() : EListUpdateError("取得を中止しました。") {}
    const char* ClassName() const noexcept override { return "EListUpdateCancelled"; }
};
