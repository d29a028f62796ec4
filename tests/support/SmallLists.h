#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

// One record of Japan Post's list in its 13-field form, as UTF-8 text. (The shared ListRecord helper
// would hide the list update's record type of the same name.)
inline std::string Record(std::string_view prefecture, std::string_view city, std::string_view town,
                          std::string_view detail, std::string_view name, std::string_view code) {
    std::string line = "13101,\"ｶﾅ\",\"";
    line.append(name).append("\",\"").append(prefecture).append("\",\"").append(city).append("\",\"");
    line.append(town).append("\",\"").append(detail).append("\",\"").append(code);
    line.append("\",\"100  \",\"銀座\",0,0,0");
    return line;
}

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
