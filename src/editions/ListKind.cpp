#include "editions/ListKind.h"

#include "listupdate/ListValidation.h"

namespace ListKinds {

const ListKind& Establishments() {
    static const ListKind kind{"jigyosyo", "事業所の個別郵便番号", ListRecord::FieldCount, 7, {2, 3, 4, 5, 6},
                               [](std::string_view bytes) { return ListValidation::Validate(bytes).size(); }};
    return kind;
}

} // namespace ListKinds
