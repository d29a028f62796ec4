/*
 * Describes the two kinds of list as constant values, holding field numbers and function pointers,
 * and finds a kind by its folder. A list of ordinary codes is first rewritten by OrdinaryKeptForm,
 * which recognises, parses and quotes it; KeptLines then counts the records of that result. Each
 * kind is a single static object, so other code can tell kinds apart by address.
 */
#include "editions/ListKind.h"

#include <algorithm>
#include <utility>

#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"
#include "platform/EstablishmentFields.h"

namespace ListKinds {
namespace {

// Code page 932 decodes the wave dash and the minus sign as their full-width forms (U+FF5E,
// U+FF0D); Japan Post's UTF-8 list writes U+301C and U+2212 for the same characters. The kept form
// takes the UTF-8 list's, so both forms of one edition are the same bytes.
constexpr std::pair<std::string_view, std::string_view> SameCharacters[] = {
    {"\xEF\xBD\x9E", "\xE3\x80\x9C"},
    {"\xEF\xBC\x8D", "\xE2\x88\x92"},
};

// Works byte by byte, yet replaces only whole characters, because the sequences sought begin with
// a UTF-8 lead byte. A quote inside the field is doubled.
void AppendQuoted(std::string& line, std::string_view field) {
    line += '"';
    for (std::size_t i = 0; i < field.size(); ++i) {
        bool replaced = false;
        for (const auto& [decoded, written] : SameCharacters) {
            if (field.substr(i).starts_with(decoded)) {
                line += written;
                // The loop's own increment takes the last byte: for a three-byte character i moves
                // by 2 here and by 1 there.
                i += decoded.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            line += field[i];
            if (field[i] == '"') {
                line += '"';
            }
        }
    }
    line += '"';
}

std::string OrdinaryKeptForm(std::string_view bytes) {
    if (!AddressListImport::IsAddressList(bytes)) {
        throw EListUpdateError("日本郵便の KEN_ALL.CSV / utf_ken_all.csv の形式ではありません（1 行目が違います）。");
    }
    std::vector<AddressRecord> records;
    try {
        records = ReadAddressList(bytes, "");
    } catch (const EAddressListError& error) {
        // Reading errors are passed on as EListUpdateError, the one type the KeptForm contract
        // names.
        throw EListUpdateError(error.Message());
    }
    std::string kept;
    kept.reserve(bytes.size() + bytes.size() / 2);
    for (const AddressRecord& record : records) {
        bool first = true;
        // This order is what the OrdinaryField numbers index, so the two must change together.
        for (const std::string* field : {&record.Code, &record.Prefecture, &record.City, &record.Town}) {
            if (!first) {
                kept += ',';
            }
            first = false;
            AppendQuoted(kept, *field);
        }
        kept += '\n';
    }
    return kept;
}

// Counts records only in the kept form, where each record is closed by one line feed; a last line
// without one would not be counted.
std::size_t KeptLines(std::string_view bytes) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

} // namespace

// KeptForm stays null here, so this kind's lists are kept as their own bytes.
const ListKind& Establishments() {
    using F = EstablishmentFields;
    static const ListKind kind{"jigyosyo",
                               "事業所の個別郵便番号",
                               F::FieldCount,
                               F::Code,
                               {F::Name, F::Prefecture, F::City, F::TownArea, F::AddressDetail},
                               [](std::string_view bytes) { return ListValidation::Validate(bytes).size(); }};
    return kind;
}

const ListKind& OrdinaryCodes() {
    static const ListKind kind{"ken_all",
                               "地域の郵便番号",
                               OrdinaryField::Count,
                               OrdinaryField::Code,
                               {OrdinaryField::Prefecture, OrdinaryField::City, OrdinaryField::Town},
                               KeptLines,
                               OrdinaryKeptForm};
    return kind;
}

// The name must match exactly. The pointer leads to a static object, so callers need not free it
// or copy the kind.
const ListKind* ByFolder(std::string_view folder) {
    for (const ListKind* kind : {&Establishments(), &OrdinaryCodes()}) {
        if (kind->Folder == folder) {
            return kind;
        }
    }
    return nullptr;
}

} // namespace ListKinds
