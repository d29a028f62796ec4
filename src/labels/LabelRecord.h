#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "labels/CustomerBarcode.h"

// How a label addresses its reader. Auto is decided per label (LabelHonorific).
enum class Honorific { Onchu, Sama, None, Auto };

// The text for the end of the name: "御中", "様" or nothing (also for Auto, which is never drawn).
std::string_view HonorificText(Honorific honorific);
// The honorific named "御中", "様", "none" (also "なし") or "auto" (also "自動"); false for any other name.
bool ParseHonorific(std::string_view name, Honorific& honorific);

// One label's content, in UTF-8: the code as written, the address (its building and room after the
// street number, or in Building), the name and department, and the barcode or why it has none.
// Organisation is set by whoever knows the name is a company's or an organisation's (a legal form
// in it, or a name or code the establishments' list knows).
struct LabelRecord {
    std::string Code;
    std::string Address;
    std::string Building;
    std::string Name;
    std::string Department;
    CustomerBarcode Barcode;
    bool Organisation = false;
};

// The honorific a label is drawn with: the one chosen, or for Auto 御中 for a company or an
// organisation (Organisation, or a department named) and 様 for a person.
Honorific LabelHonorific(const LabelRecord& label, Honorific chosen);

// The address cut where its building begins: at the first blank (half or full width) after a
// numeral, so 「霞が関1丁目3番2号 郵便プラザ503室」 prints its building on a line of its own. The
// building part is empty when there is no such blank.
std::pair<std::string, std::string> SplitBuilding(std::string_view address);
