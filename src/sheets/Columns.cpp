/*
 * Picks out the columns of a table that hold the name, the address and the postal code by reading
 * header text near its top. Headers are first brought to one spelling, then matched against word
 * lists, with code words tested before address words and both before name words, so that one
 * header fills one role. Detection takes the first row with an address header, while the named
 * variant wants every given header in a single row and lets the word lists fill the roles left
 * blank. The resulting column numbers then serve to join a row's address cells into one text.
 */
#include "sheets/Columns.h"

#include <algorithm>
#include <array>

#include "platform/Utf8.h"
#include "sheets/SheetError.h"

namespace {

// A header is looked for in this many rows at the top, where titles and notes may come first.
constexpr std::size_t TopRows = 20;

// These lists are searched for inside normalized headers, so an entry must itself be in small
// letters, without blanks or full-width Latin; "ZIP" here would match nothing.
constexpr std::array<std::string_view, 5> CodeWords{"郵便番号", "〒", "zip", "postal", "postcode"};
// In order of preference: the company over the person's name where a list has both.
constexpr std::array<std::string_view, 15> NameWords{"会社名", "宛名", "事業所名", "法人名", "社名",
                                                     "取引先", "顧客", "得意先",   "団体名", "名称",
                                                     "氏名",   "名前", "name",     "company", "宛先"};
// Numbers and other fields of a customer are not the name ("顧客番号", "取引先コード").
constexpr std::array<std::string_view, 9> NotNameWords{"番号", "コード", "code", "id", "no", "区分", "電話", "tel", "fax"};
constexpr std::array<std::string_view, 11> AddressWords{"住所", "所在地", "都道府県", "市区町村", "市町村",
                                                        "町域", "番地",   "建物",     "ビル",     "address",
                                                        "丁目"};
// Columns of readings, mail addresses and the like are not the text itself.
constexpr std::array<std::string_view, 10> NotTextWords{"カナ", "かな", "フリガナ", "ふりがな", "ヨミ", "よみ",
                                                        "読み", "kana", "メール",   "mail"};

// Header text without blanks, full-width Latin letters and digits as ASCII, capitals as small letters.
std::string Normalized(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const Utf8::Character character = Utf8::Decode(text);
        // A failed decode has length 0; stepping one byte all the same keeps the loop moving, and
        // the byte is left out of the result.
        const std::size_t length = character.Length == 0 ? 1 : character.Length;
        char32_t c = character.CodePoint;
        if (character.Length != 0 && c != ' ' && c != '\t' && c != 0x3000 && c != '\r' && c != '\n') {
            if (c >= 0xFF01 && c <= 0xFF5E) {
                // Full-width forms lie 0xFEE0 above their ASCII twins: "Ａ" (U+FF21) becomes 0x41,
                // which is then lowered to "a".
                c -= 0xFEE0;
            }
            if (c < 0x80) {
                out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            } else {
                out.append(text.substr(0, length));
            }
        }
        text.remove_prefix(length);
    }
    return out;
}

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

template <std::size_t N> bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return Contains(text, word); });
}

// A header naming both, such as "郵便番号・住所", counts as an address, since the cell holds more than
// the code.
bool IsCode(std::string_view header) { return ContainsAny(header, CodeWords) && !Contains(header, "住所"); }

bool IsAddress(std::string_view header) {
    return !IsCode(header) && ContainsAny(header, AddressWords) && !ContainsAny(header, NotTextWords);
}

// The rank of a name header, lower is better; NameWords.size() when it is none.
std::size_t NameRank(std::string_view header) {
    // "会社名" gets rank 0 and "氏名" rank 10, but "会社名カナ" gets none although it contains "会社名".
    if (header.empty() || IsCode(header) || IsAddress(header) || ContainsAny(header, NotTextWords) ||
        ContainsAny(header, NotNameWords)) {
        return NameWords.size();
    }
    for (std::size_t rank = 0; rank < NameWords.size(); ++rank) {
        if (Contains(header, NameWords[rank])) {
            return rank;
        }
    }
    return NameWords.size();
}

// Fills only the roles whose flag is set and leaves the others as the caller put them. The first
// code column wins, address columns gather from left to right, and a name column gives way only to
// a strictly better rank: "氏名" followed by "会社名" ends with "会社名", while of two equal ranks the
// left one stays.
void FillFromHeader(const Table& table, Columns& columns, bool name, bool address, bool code) {
    std::size_t bestName = NameWords.size();
    for (std::size_t column = 0; column < table.CellCount(columns.HeaderRow); ++column) {
        const std::string header = Normalized(table.Cell(columns.HeaderRow, column));
        if (code && !columns.Code && IsCode(header)) {
            columns.Code = column;
        } else if (address && IsAddress(header)) {
            columns.Address.push_back(column);
        } else if (name && NameRank(header) < bestName) {
            bestName = NameRank(header);
            columns.Name = column;
        }
    }
}

// Compares whole headers, not parts of them, after normalizing both sides, so "ＺＩＰ" finds "Zip"
// but "住所" does not find "住所1". The leftmost of equal headers is returned.
std::optional<std::size_t> FindHeader(const Table& table, std::size_t row, std::string_view name) {
    const std::string wanted = Normalized(name);
    for (std::size_t column = 0; column < table.CellCount(row); ++column) {
        if (Normalized(table.Cell(row, column)) == wanted) {
            return column;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<Columns> Columns::Detect(const Table& table) {
    for (std::size_t row = 0; row < std::min(table.RowCount(), TopRows); ++row) {
        // Starts afresh for each row, so a name or code found in a row without an address is not
        // carried into the next.
        Columns columns;
        columns.HeaderRow = row;
        FillFromHeader(table, columns, true, true, true);
        if (!columns.Address.empty()) {
            return columns;
        }
    }
    return std::nullopt;
}

Columns Columns::Named(const Table& table, std::string_view name, const std::vector<std::string>& address,
                       std::string_view code) {
    std::vector<std::string_view> wanted(address.begin(), address.end());
    wanted.insert(wanted.begin(), {name, code});
    for (std::size_t row = 0; row < std::min(table.RowCount(), TopRows); ++row) {
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](std::string_view header) {
            // An empty name or code means it was not asked for and so does not rule the row out.
            return header.empty() || FindHeader(table, row, header);
        });
        if (!all) {
            continue;
        }
        Columns columns;
        columns.HeaderRow = row;
        columns.Name = name.empty() ? std::nullopt : FindHeader(table, row, name);
        columns.Code = code.empty() ? std::nullopt : FindHeader(table, row, code);
        for (const std::string& part : address) {
            columns.Address.push_back(*FindHeader(table, row, part));
        }
        FillFromHeader(table, columns, name.empty(), address.empty(), code.empty());
        return columns;
    }
    // No row had them all, so each header is now looked for on its own to tell the user which ones
    // are absent. If each exists but in different rows, this stays empty and the message speaks of
    // the combination instead.
    std::string missing;
    for (const std::string_view header : wanted) {
        bool found = false;
        for (std::size_t row = 0; row < std::min(table.RowCount(), TopRows) && !found; ++row) {
            found = header.empty() || FindHeader(table, row, header).has_value();
        }
        if (!found) {
            // The closing bracket of one header is written with the next, and the last one at the
            // throw: A and B missing give "「A」「B」".
            missing += (missing.empty() ? "「" : "」「") + std::string(header);
        }
    }
    throw ESheetError("見出し " + (missing.empty() ? std::string("の組み合わせ") : missing + "」") +
                      " が先頭の行に見つかりません。列の見出しを、ファイルに書かれているとおりに指定してください。");
}

// Parts follow the order of Address: the sheet's order when detected, the caller's when named.
// Blank cells add no separator, so "東京都", " " and "港区 " give "東京都 港区".
std::string Columns::AddressOf(const Table& table, std::size_t row) const {
    std::string address;
    for (const std::size_t column : Address) {
        std::string_view part = table.Cell(row, column);
        const std::size_t first = part.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) {
            continue;
        }
        part = part.substr(first, part.find_last_not_of(" \t\r\n") - first + 1);
        if (!address.empty()) {
            address += ' ';
        }
        address += part;
    }
    return address;
}
