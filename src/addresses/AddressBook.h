#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addresses/FormerCityName.h"

// One place of Japan Post's list of ordinary (area) postal codes, in UTF-8.
struct AddressPlace {
    // The 7-digit code.
    std::string Code;
    std::string Prefecture;
    std::string City;
    // The town area of the joined record exactly as the file read writes it, note included
    // ("丸の内グラントウキョウノースタワー（２３階）", "以下に掲載がない場合").
    std::string Town;
    // The town area's name without its note ("丸の内グラントウキョウノースタワー"); empty where the
    // record names no town area (the city's default code, "…一円", "…の次に番地がくる場合").
    std::string TownBase;
    // The note in brackets without the brackets ("２３階", "１〜１９丁目"), or the whole town area
    // where the record is a note only ("以下に掲載がない場合"); empty where there is none.
    std::string Note;
    // The readings as the file writes them (half-width katakana in KEN_ALL.CSV, full-width in
    // utf_ken_all.csv).
    std::string ReadingPrefecture;
    std::string ReadingCity;
    std::string ReadingTown;
};

// The answer to an address: the place whose code it has, how sure the match is, why, and the
// other places it might be.
struct AddressMatch {
    AddressPlace Place;
    // 0 to 100: 100 for a town area matched with everything its note asks for; lower where the
    // note could not be checked, where several places fit, or for the city's default code.
    int Confidence = 0;
    // Short Japanese phrases saying how the code was chosen ("丁目の範囲で判定",
    // "町域が一覧にないため市区町村の番号").
    std::vector<std::string> Reasons;
    // The other places that fit, best first; the chosen place is not among them.
    std::vector<AddressPlace> Candidates;
    // The byte offset in the caller's UTF-8 text where the prefecture, city and town area's name
    // end: what follows is the 丁目, 番地, 号 and building. Where the city's default code was used,
    // the end of the city's name.
    std::size_t TownEnd = 0;
    // True when the city's default code (以下に掲載がない場合) was chosen.
    bool CityDefault = false;
    // How sure each candidate is, in the same order: 0 to 100, never above Confidence.
    std::vector<int> CandidateConfidences;
};

class AddressIndex;

// Japan Post's list of ordinary postal codes, read from KEN_ALL.CSV (code page 932, long town
// areas continued over several records) or utf_ken_all.csv (UTF-8, one record per line), and
// answered through an index kept on disk in the cache folder, which is built on first use and
// rebuilt whenever the list changes or a block of it proves damaged when read. Thread-safe for reading once opened.
class AddressBook {
public:
    // Opens the list, using its index in the cache folder or building and keeping one there; with
    // an empty cache folder, or one that cannot be written, the index is built in memory only.
    // Throws EAddressListError when the list cannot be read or is not such a list, EFOpenError
    // when it is missing.
    static AddressBook Open(const std::string& listPath, const std::string& cacheFolder);

    AddressBook(AddressBook&&) noexcept;
    AddressBook& operator=(AddressBook&&) noexcept;
    ~AddressBook();

    // Every place of a code, in the list's order; empty for an unknown or malformed code. The code
    // may be written with a hyphen and in full-width digits ("060-0906", "０６００９０６").
    std::vector<AddressPlace> Places(std::string_view code) const;
    // The code of an address as people write it: prefecture optional, any width, kanji or Arabic
    // numerals, 丁目/番地/番/号 or hyphens, 大字/字 written or not, a building and floor after the
    // street number. Nothing when the text names no known city. A city or ward named as one of the
    // former names given is read as the current one, at a lower confidence (「旧市区町村名」).
    std::optional<AddressMatch> Find(std::string_view utf8Address, std::span<const FormerCityName> former = {}) const;
    // The number of places (joined records) in the list.
    std::size_t Size() const;
    // True when the answers so far came from an index kept on disk rather than one built here.
    bool IndexReused() const;
    // The place at a position in the list's order (0 to Size() - 1).
    AddressPlace PlaceAt(std::size_t at) const;
    // Runs a reader over the index itself, for searches that read every place where it lies; where
    // a block proves damaged, the index is built afresh and the reader runs again from the start.
    void Read(const std::function<void(const AddressIndex&)>& reader) const;

private:
    struct State;
    explicit AddressBook(std::unique_ptr<State> state);
    // Runs a question on the index; where a block of the kept index proves damaged, the index is
    // built afresh from the list (and kept in place of the damaged one) and the question asked again.
    template <typename Question> auto Ask(const Question& question) const;

    std::unique_ptr<State> state_;
};
