// Fuzzes the ordinary postal codes: the input is read as a town area (the note parser), folded as
// an address (the normaliser), asked of a small list as an address and as a code, and read as a
// whole list that is then indexed and asked, and indexed again in parts on two threads, which
// must give the same block; and read as a list in code page 932, which must give what the same
// list decoded whole gives read as UTF-8. Besides the sanitizers' findings, a folded byte that
// points outside the input, a town-area name that is not the start of the town area, a range
// running backwards, a match ending outside the address or a block built otherwise in parts
// stops it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addresses/AddressFinder.h"
#include "addresses/AddressIndex.h"
#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "addresses/AddressText.h"
#include "addresses/TownArea.h"
#include "platform/CodePage.h"

namespace {

// A few records in the list's form, with each note kind the finder reads.
constexpr std::string_view SmallList =
    "1,\"1\",\"0600000\",\"ｱ\",\"ｲ\",\"ｳ\",\"北海道\",\"札幌市中央区\",\"以下に掲載がない場合\",0,0,0,0,0,0\n"
    "1,\"1\",\"0600042\",\"ｱ\",\"ｲ\",\"ｳ\",\"北海道\",\"札幌市中央区\",\"大通西（１～１９丁目）\",0,0,0,0,0,0\n"
    "1,\"1\",\"0660005\",\"ｱ\",\"ｲ\",\"ｳ\",\"北海道\",\"千歳市\",\"協和（８８－２、１７５２番地）\",0,0,0,0,0,0\n"
    "1,\"1\",\"0691182\",\"ｱ\",\"ｲ\",\"ｳ\",\"北海道\",\"千歳市\",\"協和（その他）\",0,0,0,0,0,0\n"
    "1,\"1\",\"1000013\",\"ｱ\",\"ｲ\",\"ｳ\",\"東京都\",\"千代田区\",\"霞が関（次のビルを除く）\",0,0,0,0,0,0\n"
    "1,\"1\",\"1006090\",\"ｱ\",\"ｲ\",\"ｳ\",\"東京都\",\"千代田区\",\"霞が関霞が関ビル（地階・階層不明）\",0,0,0,0,0,0\n"
    "1,\"1\",\"1006036\",\"ｱ\",\"ｲ\",\"ｳ\",\"東京都\",\"千代田区\",\"霞が関霞が関ビル（３６階）\",0,0,0,0,0,0\n"
    "1,\"1\",\"1000301\",\"ｱ\",\"ｲ\",\"ｳ\",\"東京都\",\"利島村\",\"利島村一円\",0,0,0,0,0,0\n"
    "1,\"1\",\"3940091\",\"ｱ\",\"ｲ\",\"ｳ\",\"長野県\",\"岡谷市\",\"岡谷市の次に番地がくる場合\",0,0,0,0,0,0\n"
    "1,\"1\",\"7812401\",\"ｱ\",\"ｲ\",\"ｳ\",\"高知県\",\"吾川郡いの町\",\"上八川甲（枝川、木ノ瀬）\",0,0,0,0,0,0\n"
    "1,\"1\",\"6028064\",\"ｱ\",\"ｲ\",\"ｳ\",\"京都府\",\"京都市上京区\",\"一町目（東堀川通上長者町上る）\",0,0,0,0,0,"
    "0\n";

std::unique_ptr<AddressIndex> Indexed(std::string_view list) {
    auto image = std::make_shared<IndexImage>(AddressIndex::BuildImage(list, "fuzz", {}));
    return AddressIndex::FromImage(image, image->View(), {});
}

const AddressIndex& Small() {
    static const std::unique_ptr<AddressIndex> index = Indexed(SmallList);
    return *index;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void FuzzTownArea(std::string_view text) {
    const TownArea area = ParseTownArea(text, "札幌市中央区");
    Check(text.starts_with(area.Base));
    for (const TownArea::Range& range : area.Ranges) {
        Check(range.From <= range.To);
    }
}

void FuzzFold(std::string_view text) {
    AddressText::Folded folded;
    AddressText::Fold(text, folded);
    Check(folded.SourceStart.size() == folded.Text.size() && folded.SourceEnd.size() == folded.Text.size());
    for (std::size_t i = 0; i < folded.Text.size(); ++i) {
        Check(folded.SourceStart[i] < folded.SourceEnd[i] && folded.SourceEnd[i] <= text.size());
    }
    Check(AddressText::Fold(text) == folded.Text);
}

void FuzzFind(const AddressIndex& index, std::string_view text) {
    if (const std::optional<AddressMatch> match = AddressFinder::Find(index, text)) {
        Check(match->TownEnd <= text.size());
        Check(match->Confidence >= 0 && match->Confidence <= 100);
    }
    AddressFinder::Places(index, text);
}

// The block built in one piece, or the message the list is refused with.
std::string Built(std::string_view bytes, std::size_t threads, std::size_t partBytes) {
    try {
        return std::string(AddressIndex::BuildImage(bytes, "fuzz", {}, threads, partBytes).View());
    } catch (const EAddressListError& error) {
        return "refused: " + error.Message();
    }
}

void FuzzList(std::string_view bytes) {
    try {
        const std::unique_ptr<AddressIndex> index = Indexed(bytes);
        Check(index != nullptr);
        for (const std::string_view address : {"北海道札幌市中央区大通西5丁目", "千代田区霞が関3-2-5霞が関ビル36階"}) {
            FuzzFind(*index, address);
        }
    } catch (const EAddressListError&) {
    }
    // Cut into parts of a few lines read on two threads, the list gives the same block, or is
    // refused for the same line.
    Check(Built(bytes, 1, bytes.size() + 1) == Built(bytes, 2, 60));
}

// The records the reader hands over, or the message it refuses the list with.
std::vector<std::string> Read(std::string_view bytes, bool ansi) {
    std::vector<std::string> read;
    try {
        ReadAddressRecords(bytes, {0, bytes.size()}, ansi, "fuzz", [&read](std::span<const AddressRecordView> batch) {
            for (const AddressRecordView& r : batch) {
                for (const std::string_view field :
                     {r.Code, r.ReadingPrefecture, r.ReadingCity, r.ReadingTown, r.Prefecture, r.City, r.Town}) {
                    read.emplace_back(field);
                }
            }
        });
    } catch (const EAddressListError& error) {
        read.push_back(error.Message());
    }
    return read;
}

// Code page 932 is read field by field, the fields split before they are decoded; a line feed,
// a comma, a quote or a blank is never part of a character, so that is the whole text decoded.
void FuzzCodePage932List(std::string_view bytes) {
    Check(Read(bytes, true) == Read(CodePage::AnsiToUtf8(bytes), false));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzTownArea(text);
    FuzzFold(text);
    FuzzFind(Small(), text);
    FuzzList(text);
    FuzzCodePage932List(text);
    return 0;
}
