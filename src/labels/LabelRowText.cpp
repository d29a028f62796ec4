/*
 * Writes a label as one line of tab-separated fields and reads it back. The barcode travels as
 * symbol names, which SymbolNamed turns back into symbols by searching the names SymbolName gives.
 * Both directions rely on the same nine fields in the same order, so a change to one needs the
 * same change in the other.
 */
#include "labels/LabelRowText.h"

#include <array>
#include <vector>

#include "platform/PostalCode.h"
#include "platform/TextSplit.h"

namespace {

constexpr std::size_t FieldCount = 9;

// A tab inside a field would shift the fields after it and a line break would end the row, so both
// become blanks.
void AppendField(std::string& line, std::string_view text) {
    for (const char c : text) {
        line.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    }
}

std::optional<BarcodeSymbol> SymbolNamed(std::string_view name) {
    for (int s = 0; s <= static_cast<int>(BarcodeSymbol::Stop); ++s) {
        if (SymbolName(static_cast<BarcodeSymbol>(s)) == name) {
            return static_cast<BarcodeSymbol>(s);
        }
    }
    return std::nullopt;
}

} // namespace

std::string LabelRowLine(const LabelRecord& label) {
    std::string symbols;
    for (const BarcodeSymbol symbol : label.Barcode.Symbols) {
        if (!symbols.empty()) {
            symbols.push_back(' ');
        }
        symbols.append(SymbolName(symbol));
    }
    // Kept in a variable because the array below holds pointers, which must stay valid until the
    // line is built.
    const std::string organisation = label.Organisation ? "1" : "";
    const std::array<const std::string*, FieldCount> fields{
        &label.Code, &label.Address,        &label.Building,
        &label.Name, &label.Department,     &label.Barcode.AddressNumber,
        &symbols,    &label.Barcode.Reason, &organisation};
    // Appended in place, a separator before every field but the first, so an empty field (a row
    // without a code) keeps its place.
    std::string line;
    for (std::size_t at = 0; at < fields.size(); ++at) {
        if (at != 0) {
            line.push_back('\t');
        }
        AppendField(line, *fields[at]);
    }
    return line;
}

std::optional<LabelRecord> ParseLabelRow(std::string_view line) {
    const std::vector<std::string_view> fields = SplitOn(line, "\t");
    if (fields.size() != FieldCount) {
        return std::nullopt;
    }
    LabelRecord label{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                      std::string(fields[3]), std::string(fields[4]), {}};
    // The barcode's code has no field of its own and is derived again from the label's code. The
    // way the address was split is not written, so Split comes back empty.
    label.Barcode.Code = PostalCode::SevenDigits(fields[0]);
    label.Barcode.AddressNumber = fields[5];
    label.Barcode.Reason = fields[7];
    label.Organisation = fields[8] == "1";
    // An empty field means no barcode; it skips the split so that no empty name is looked up and
    // refused.
    for (const std::string_view name : fields[6].empty() ? std::vector<std::string_view>{} : SplitOn(fields[6], " ")) {
        const std::optional<BarcodeSymbol> symbol = SymbolNamed(name);
        if (!symbol) {
            return std::nullopt;
        }
        label.Barcode.Symbols.push_back(*symbol);
    }
    const std::vector<BarcodeSymbol>& symbols = label.Barcode.Symbols;
    // Symbols are accepted only as none at all or as 23 with the start and stop codes at the ends.
    const bool whole =
        symbols.empty() || (symbols.size() == BarcodeSymbolCount && symbols.front() == BarcodeSymbol::Start &&
                            symbols.back() == BarcodeSymbol::Stop);
    return whole ? std::optional(label) : std::nullopt;
}
