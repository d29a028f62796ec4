#pragma once

#include "platform/Exception.h"

// The list of ordinary postal codes cannot be used: it is no such list, or cannot be read.
class EAddressListError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EAddressListError"; }
};
