#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A town area of the list read into its parts: the name and what its note says. The list writes
// notes in full-width brackets after the name ("大通西（１〜１９丁目）"), and a few town areas are
// notes only ("以下に掲載がない場合", "利島村一円", "岡谷市の次に番地がくる場合").
struct TownArea {
    enum class Kind : std::uint8_t {
        Named,           // a town area with a name, with or without a note
        CityDefault,     // 以下に掲載がない場合: every town area of the city not listed
        WholeCity,       // …一円: the whole city (village) has this one code
        NumberAfterCity, // …の次に番地がくる場合: the street number follows the city's name
    };
    enum class Note : std::uint8_t {
        None,
        ChomeRanges,     // （１〜１９丁目）, （１、３丁目）
        BanchiRanges,    // （１７００番地〜）, （１〜３２番地）
        AnyChome,        // （丁目）
        AnyBanchi,       // （番地）
        Others,          // （その他）: what the other records of the name leave over
        Floor,           // （２３階）: one floor of the building named
        FloorUnknown,    // （地階・階層不明）: its basement, or no floor given
        ExceptBuildings, // （次のビルを除く）: the town area outside its listed buildings
        SubAreas,        // （枝川、大久保、木ノ瀬）: the 字 within the town area
        Streets,         // Kyoto's street directions (…通…上る、…)
        Unread,          // any other note, kept as text
    };
    struct Range {
        std::uint32_t From = 0;
        std::uint32_t To = 0; // inclusive; UINT32_MAX for "and above"
    };

    Kind TownKind = Kind::Named;
    Note NoteKind = Note::None;
    // The name without its note; empty for the kinds that name no town area, but for a
    // NumberAfterCity that names a town of the city ("大島町の次に番地がくる場合").
    std::string Base;
    // The note without its outer brackets, or the whole text for the kinds without a name.
    std::string NoteText;
    // The 丁目 or 番地 ranges; for Floor, From is the floor.
    std::vector<Range> Ranges;
    // The sub-areas for SubAreas, as written.
    std::vector<std::string> SubAreas;
};

// Reads one joined town area (UTF-8, as the list writes it) of the named city.
TownArea ParseTownArea(std::string_view town, std::string_view city);
// The same into area, whose room is used again.
void ParseTownArea(std::string_view town, std::string_view city, TownArea& area);
