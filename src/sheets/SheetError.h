#pragma once

#include "platform/Exception.h"

// A customer file that cannot be read as a table, or an answer file that cannot be written. The
// message says what is wrong and what to do, in Japanese.
class ESheetError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ESheetError"; }
};
