#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "support/TestFolder.h"

// A list file's bytes: each UTF-8 line converted to code page 932 and ended by CR LF.
inline std::string ListBytes(std::initializer_list<std::string> utf8Lines) {
    std::string bytes;
    for (const std::string& line : utf8Lines) {
        bytes += CodePage::Utf8ToAnsi(line);
        bytes += "\r\n";
    }
    return bytes;
}

// A small valid list of three establishments in two prefectures.
inline std::string SmallList() {
    return ListBytes({Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
                      Record("東京都", "中央区", "銀座", "２丁目", "株式会社Ｂ", "1048001"),
                      Record("大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｃ", "5308001")});
}
