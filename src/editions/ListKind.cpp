#include "editions/ListKind.h"

#include "listupdate/ListValidation.h"
#include "platform/EstablishmentFields.h"

namespace ListKinds {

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

} // namespace ListKinds
