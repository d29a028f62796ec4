#pragma once

#include "platform/Exception.h"

// The edition store could not be read or changed. The message tells the person what happened and
// what to do, in Japanese; the store is left as it was.
class EEditionError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EEditionError"; }
};
