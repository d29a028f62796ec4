/*
 * Makes a customer barcode from a code and an address, and presents it as an Answer or as a JSON
 * line. Make chooses the code's kind and the way of splitting the address; the other functions
 * only read the barcode it returns. ToAnswer and Json use the same keys in the same order, so a
 * change to one needs the same change in the other.
 */
#include "BarcodeAnswers.h"

#include <nlohmann/json.hpp>

#include "labels/AddressBookSplit.h"
#include "labels/TownAreaSplit.h"
#include "platform/PostalCode.h"

namespace {

std::string SymbolsText(const CustomerBarcode& barcode) {
    std::string text;
    for (const BarcodeSymbol symbol : barcode.Symbols) {
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.append(SymbolName(symbol));
    }
    return text;
}

std::string SplitText(const CustomerBarcode& barcode) {
    return barcode.Split ? std::string(SplitWayName(*barcode.Split)) : std::string();
}

} // namespace

namespace BarcodeAnswers {

// An empty Split also differs from FirstNumeral, so a barcode without a way of splitting gets no
// note.
std::string SplitNote(const CustomerBarcode& barcode) {
    if (barcode.Split != SplitWay::FirstNumeral) {
        return {};
    }
    return "町域の一覧で町域を決められないため、最初の数字の前で住所を分けました。"
           "(split before the first numeral)";
}

CustomerBarcode Make(LookupSession& session, const std::string& code, const std::string& address) {
    const std::string digits = PostalCode::SevenDigits(code);
    // The session is asked only when SevenDigits gave digits; otherwise the kind is Area. The
    // maker gets the code as given in either case.
    const bool individual = !digits.empty() && session.Code(digits).Found;
    const CodeKind kind = individual ? CodeKind::Individual : CodeKind::Area;
    // The list of ordinary codes knows where town areas end; without it the plain rule splits.
    if (const AddressBook* book = session.TownListIfAny()) {
        const AddressBookSplit split(*book);
        return CustomerBarcodeMaker(split).Make(code, address, kind);
    }
    const PlainTownAreaSplit split;
    return CustomerBarcodeMaker(split).Make(code, address, kind);
}

Answer ToAnswer(const CustomerBarcode& barcode, const std::string& code, const std::string& address) {
    Answer answer;
    answer.Operation = "barcode";
    answer.Arguments = {{"code", code}, {"address", address}};
    answer.ColumnNames = {"code", "address_number", "symbols", "reason", "split"};
    // The reason only where there is no barcode, so that JSON holds the one-shot command's object.
    answer.Items.push_back({barcode.Code.empty() ? code : barcode.Code, barcode.AddressNumber, SymbolsText(barcode),
                            barcode.Symbols.empty() ? barcode.Reason : std::string(), SplitText(barcode)});
    // These numbers are positions in ColumnNames: 2 is symbols, 3 reason and 4 split, so
    // reordering the names means changing them too. "STC 1" in column 2 is written as an array of
    // two words, and an empty text as null.
    answer.WordListColumns = {2};
    answer.NullWhenEmptyColumns = {3, 4};
    answer.Found = !barcode.Symbols.empty();
    answer.TextColumns = {answer.Found ? std::size_t{2} : std::size_t{3}};
    return answer;
}

std::string Json(const CustomerBarcode& barcode, const std::string& code) {
    nlohmann::ordered_json object;
    object["code"] = barcode.Code.empty() ? code : barcode.Code;
    object["address_number"] = barcode.AddressNumber;
    if (barcode.Symbols.empty()) {
        object["symbols"] = nullptr;
        object["reason"] = barcode.Reason;
    } else {
        object["symbols"] = nlohmann::ordered_json::array();
        for (const BarcodeSymbol symbol : barcode.Symbols) {
            object["symbols"].push_back(std::string(SymbolName(symbol)));
        }
        object["reason"] = nullptr;
    }
    // A default-constructed value is JSON null, which stands for no split.
    object["split"] = barcode.Split ? nlohmann::ordered_json(SplitText(barcode)) : nlohmann::ordered_json();
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace BarcodeAnswers
