#pragma once

#include <string>
#include <vector>

#include "support/ListRecord.h"

// A small list: two cities in 東京都 with one establishment under two codes (marked in field 11)
// and one IBM extension character, a code shared with 大阪府, and in 沖縄県 a city that begins with
// a double quotation mark, so its record line reads back with two fields only.
inline std::vector<std::string> SampleListLines() {
    return {
        ListRecord("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
        ListRecord("東京都", "千代田区", "丸の内", "２丁目", "株式会社Ｂ", "1008002"),
        ListRecord("東京都", "中央区", "銀座", "１丁目", "株式会社Ｃ", "1040061"),
        ListRecord("東京都", "中央区", "銀座", "２丁目", "株式会社Ｄ", "1048001", "1"),
        ListRecord("東京都", "中央区", "銀座", "２丁目", "株式会社Ｄ", "1048002", "1"),
        ListRecord("東京都", "中央区", "銀座", "３丁目", "株式会社髙島屋", "1048003"),
        ListRecord("大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｅ", "5308001"),
        ListRecord("大阪府", "大阪市北区", "梅田", "２丁目", "株式会社Ｂ", "1008002"),
        ListRecord("沖縄県", "\"那覇市", "泉崎", "１丁目", "株式会社Ｆ", "9008001"),
    };
}

// The city under which the data store lists the 沖縄県 record: everything after its opening quote.
inline const std::string BrokenCity = "那覇市,泉崎１丁目　株式会社Ｆ";
