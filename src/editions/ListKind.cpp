#include "editions/ListKind.h"

#include <algorithm>

#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/ListUpdateError.h"
#include "listupdate/ListValidation.h"

namespace ListKinds {
namespace {

void AppendQuoted(std::string& line, std::string_view field) {
    line += '"';
    for (const char c : field) {
        line += c;
        if (c == '"') {
            line += '"';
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
        throw EListUpdateError(error.Message());
    }
    std::string kept;
    kept.reserve(bytes.size() + bytes.size() / 2);
    for (const AddressRecord& record : records) {
        bool first = true;
        for (const std::string* field : {&record.Code, &record.Prefecture, &record.City, &record.Town,
                                         &record.ReadingPrefecture, &record.ReadingCity, &record.ReadingTown}) {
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

std::size_t KeptLines(std::string_view bytes) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

} // namespace

const ListKind& Establishments() {
    static const ListKind kind{"jigyosyo", "事業所の個別郵便番号", ListRecord::FieldCount, 7, {2, 3, 4, 5, 6},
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

const ListKind* ByFolder(std::string_view folder) {
    for (const ListKind* kind : {&Establishments(), &OrdinaryCodes()}) {
        if (kind->Folder == folder) {
            return kind;
        }
    }
    return nullptr;
}

} // namespace ListKinds
