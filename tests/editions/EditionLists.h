#pragma once

#include <string>
#include <string_view>

#include "support/SmallLists.h"

// A record of the small lists the edition tests keep: only the fields a change is made of vary.
inline std::string Est(std::string_view code, std::string_view name, std::string_view detail = "１丁目",
                       std::string_view city = "千代田区") {
    return Record("東京都", city, "丸の内", detail, name, code);
}
