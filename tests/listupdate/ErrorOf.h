#pragma once

#include <string>

#include "listupdate/ListUpdateError.h"

// Runs the call and returns the message of the EListUpdateError it throws ("" when none).
template <typename Call> std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const EListUpdateError& error) {
        return error.Message();
    }
    return {};
}
