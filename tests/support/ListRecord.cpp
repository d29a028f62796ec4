/*
 * Joins the given fields and fixed fillers with commas into one record, without a line end.
 */
#include "ListRecord.h"

namespace {

// Turns a"b into "a""b", with the outer quotes included.
std::string Quoted(const std::string& text) {
    std::string field = "\"";
    for (const char c : text) {
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return field + "\"";
}

} // namespace

std::string ListRecord(const std::string& prefecture, const std::string& city, const std::string& town,
                       const std::string& detail, const std::string& name, const std::string& code,
                       const std::string& several) {
    // The ninth field is the first three characters of the code padded with two blanks: 1040061
    // gives "104  ".
    return "13101," + Quoted("ｶﾌﾞｼｷｶﾞｲｼﾔ") + "," + Quoted(name) + "," + Quoted(prefecture) + "," + Quoted(city) + "," +
           Quoted(town) + "," + Quoted(detail) + "," + Quoted(code) + "," + Quoted(code.substr(0, 3) + "  ") + "," +
           Quoted("銀座") + ",0," + several + ",0";
}
