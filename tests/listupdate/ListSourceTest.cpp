/*
 * Checks how a list is read from a file or from archive bytes, and which edition date it gets. The
 * tests build small archives in a temporary folder, hand them to ListSourceReader and compare
 * either the bytes and date returned or the message caught through ErrorOf. ErrorOf gives an empty
 * string when nothing is thrown, so a bad archive that is accepted fails the comparison too.
 * Damaged archives start as good ones whose bytes are cut or changed in memory, then go straight
 * to FromZip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "ErrorOf.h"
#include "listupdate/ListSource.h"
#include "listupdate/ListUpdateError.h"
#include "platform/FileSystem.h"
#include "support/SmallLists.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;

TEST(ListSourceTest, ReadsTheOneCsvMemberWhateverTheCaseOfItsNameWithItsDate) {
    TempFolder folder;
    // The last name also puts the list in a subfolder, and readme.txt comes first in the archive,
    // so the reader cannot go by position or by a bare file name.
    for (const char* name : {"JIGYOSYO.CSV", "jigyosyo.csv", "list/Jigyosyo.Csv"}) {
        SCOPED_TRACE(name);
        const fs::path zip = folder.Path() / "list.zip";
        BuildZip(zip, {{"readme.txt", "not a list", 0}, {name, SmallList(), LocalNoon(2026, 5, 26)}});
        const ListSource source = ListSourceReader::ReadFile(zip.string());
        EXPECT_EQ(source.Bytes, SmallList());
        EXPECT_EQ(source.Date, (EditionDate{2026, 5, 26}));
    }
}

// A ZIP made on a Mac carries a resource-fork copy of each file beside it.
TEST(ListSourceTest, IgnoresTheCopiesAMacAddsToItsZips) {
    TempFolder folder;
    const fs::path zip = folder.Path() / "list.zip";
    BuildZip(zip, {{"JIGYOSYO.CSV", SmallList(), 0},
                   {"__MACOSX/._JIGYOSYO.CSV", "\0\5\x16\7", 0},
                   {"list/._JIGYOSYO.CSV", "\0\5\x16\7", 0}});
    // All three names end in .CSV. Were the copies counted, this archive would be refused like the
    // TwoCsv case below. One copy lies outside __MACOSX, so its ._ prefix has to be enough.
    EXPECT_EQ(ListSourceReader::ReadFile(zip.string()).Bytes, SmallList());
}

// A plain list carries no edition: its file's time says when it was copied, so its date is the one
// a person states, and Japan Post's own date is never overruled.
TEST(ListSourceTest, APlainCsvIsDatedOnlyByTheDateStated) {
    TempFolder folder;
    const fs::path csv = folder.Path() / "JIGYOSYO.CSV";
    WriteBytes(csv, SmallList());
    const std::time_t noon = LocalNoon(2025, 12, 31);
    // Access and modification time are set alike. A reader that fell back on the file's time would
    // return 2025-12-31, and the Known() check below would fail.
    const struct timespec times[2] = {{noon, 0}, {noon, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, csv.c_str(), times, 0), 0);
    const ListSource source = ListSourceReader::ReadFile(csv.string());
    EXPECT_EQ(source.Bytes, SmallList());
    EXPECT_FALSE(source.Date.Known());
    EXPECT_NE(ErrorOf([&] { ListSourceReader::RequireDate(source); }).find("--date YYYY-MM-DD"), std::string::npos);
    EXPECT_EQ(ListSourceReader::WithStatedDate(source, {2026, 2, 25}).Date, (EditionDate{2026, 2, 25}));

    const fs::path zip = folder.Path() / "list.zip";
    BuildZip(zip, {{"JIGYOSYO.CSV", SmallList(), LocalNoon(2026, 1, 27)}});
    const ListSource zipped = ListSourceReader::ReadFile(zip.string());
    // A stated date equal to the archive's own passes. A different one throws, and the message
    // names the archive's date, 27 January, not the stated 25 February.
    EXPECT_EQ(ListSourceReader::WithStatedDate(zipped, {2026, 1, 27}).Date, (EditionDate{2026, 1, 27}));
    EXPECT_NE(ErrorOf([&] {
                  ListSourceReader::WithStatedDate(zipped, {2026, 2, 25});
              }).find("2026年1月27日"),
              std::string::npos);
}

struct RefusedZip {
    const char* Case;
    // A function rather than a ready list, so the members are made only when their case runs; the
    // oversized one takes more than 64 MB.
    std::vector<ZipMemberSpec> (*Members)();
    const char* Message;
};

void PrintTo(const RefusedZip& value, std::ostream* out) {
    *out << value.Case;
}

class RefusedZipTest : public testing::TestWithParam<RefusedZip> {};

TEST_P(RefusedZipTest, IsRefusedWithAMessage) {
    TempFolder folder;
    const fs::path zip = folder.Path() / "list.zip";
    BuildZip(zip, GetParam().Members());
    EXPECT_EQ(ErrorOf([&] { ListSourceReader::ReadFile(zip.string()); }), GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedZipTest,
    testing::Values(RefusedZip{"Empty", [] { return std::vector<ZipMemberSpec>{}; },
                               "ZIP ファイルの中に CSV ファイルがありません。"},
                    RefusedZip{"NoCsv",
                               [] {
                                   return std::vector<ZipMemberSpec>{{"JIGYOSYO.TXT", SmallList(), 0}};
                               },
                               "ZIP ファイルの中に CSV ファイルがありません。"},
                    RefusedZip{"OnlyAMacResourceFork",
                               [] {
                                   return std::vector<ZipMemberSpec>{{"__MACOSX/._JIGYOSYO.CSV", "\0\5\x16\7", 0}};
                               },
                               "ZIP ファイルの中に CSV ファイルがありません。"},
                    RefusedZip{"Encrypted",
                               [] {
                                   return std::vector<ZipMemberSpec>{{"JIGYOSYO.CSV", SmallList(), 0, "secret"}};
                               },
                               "ZIP ファイルにパスワードが掛かっています。パスワードの掛かっていない ZIP ファイルか、"
                               "中の CSV ファイルを選んでください。"},
                    RefusedZip{"TwoCsv",
                               [] {
                                   return std::vector<ZipMemberSpec>{{"JIGYOSYO.CSV", SmallList(), 0},
                                                                     {"old/jigyosyo.csv", SmallList(), 0}};
                               },
                               "ZIP ファイルの中に CSV ファイルが 2 個あります。どれを使うか決められません。"},
                    RefusedZip{"MemberAboveTheLimit",
                               [] {
                                   // One byte over the limit. The message rounds the size up, so
                                   // 64 MB and one byte reads as 65 MB.
                                   return std::vector<ZipMemberSpec>{
                                       {"JIGYOSYO.CSV", std::string(ListSourceReader::MaxListBytes + 1, '0'), 0}};
                               },
                               "ZIP ファイルの中の CSV ファイルが大きすぎます（展開すると 65 MB、上限は 64 MB）。"}),
    [](const testing::TestParamInfo<RefusedZip>& info) { return info.param.Case; });

// Overwrites a 32-bit little-endian field of the archive.
void Patch(std::string& bytes, std::size_t offset, std::uint32_t value) {
    // Lowest byte first: 1000, or 0x3E8, is stored as E8 03 00 00. Bytes are replaced, not
    // inserted, so the archive's other offsets stay right; offset + 4 must lie within the string.
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// An archive whose headers claim more than it holds: a larger unpacked size, or a packed size
// beyond the archive's end, in the local header and the central directory alike.
TEST(ListSourceTest, RefusesAnArchiveThatClaimsMoreThanItHolds) {
    TempFolder folder;
    const std::string good = BuildZip(folder.Path() / "list.zip", {{"JIGYOSYO.CSV", SmallList(), 0}});
    // The signature of a central directory entry. A claim's CentralOffset counts from here, its
    // LocalOffset from byte 0, where the only member's local header begins.
    const std::size_t central = good.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    struct Claim {
        std::size_t LocalOffset;
        std::size_t CentralOffset;
        std::uint32_t Value;
        const char* Message;
    };
    // The unpacked size lies at 22 and 24, the packed size at 18 and 20. A packed size of
    // good.size() + 1 cannot fit, wherever the data starts.
    for (const Claim& claim :
         {Claim{22, 24, static_cast<std::uint32_t>(SmallList().size() + 1000),
                "ZIP ファイルが壊れています。（CSV ファイルの大きさが ZIP ファイルの記録と違います）"},
          Claim{18, 20, static_cast<std::uint32_t>(good.size() + 1), "ZIP ファイルとして読めません。"}}) {
        std::string archive = good;
        // Both headers get the same value, so the refusal cannot come from the two disagreeing
        // with each other.
        Patch(archive, claim.LocalOffset, claim.Value);
        Patch(archive, central + claim.CentralOffset, claim.Value);
        EXPECT_EQ(ErrorOf([&] { ListSourceReader::FromZip(archive); }), claim.Message);
    }
}

TEST(ListSourceTest, RefusesWhatIsNotAZipOrCannotBeRead) {
    TempFolder folder;
    const fs::path fake = folder.Path() / "list.zip";
    WriteBytes(fake, "<html>Not found</html>");
    EXPECT_EQ(ErrorOf([&] { ListSourceReader::ReadFile(fake.string()); }), "ZIP ファイルとして読めません。");
    // Even without any data the archive would take 30 + 12 + 46 + 12 + 22 = 122 bytes, so keeping
    // 100 cuts off the end record that a ZIP reader looks for first.
    const std::string truncated = BuildZip(fake, {{"JIGYOSYO.CSV", SmallList(), 0}}).substr(0, 100);
    EXPECT_EQ(ErrorOf([&] { ListSourceReader::FromZip(truncated); }), "ZIP ファイルとして読めません。");
    // An empty file named .zip is no archive, not one without a CSV file.
    WriteBytes(fake, "");
    EXPECT_EQ(ErrorOf([&] { ListSourceReader::ReadFile(fake.string()); }), "ZIP ファイルとして読めません。");
    EXPECT_NE(ErrorOf([&] { ListSourceReader::ReadFile((folder.Path() / "missing.csv").string()); }).find("開けません"),
              std::string::npos);
}

TEST(ListSourceTest, RefusesAnArchiveWhoseMemberIsDamaged) {
    TempFolder folder;
    std::string archive = BuildZip(folder.Path() / "list.zip", {{"JIGYOSYO.CSV", SmallList(), 0}});
    // A byte of the deflated data, which follows the 30-byte local header, the name and the extra field.
    const std::size_t extra = static_cast<unsigned char>(archive[28]) | static_cast<unsigned char>(archive[29]) << 8;
    // With no extra field this is byte 30 + 12 + 0 + 2 = 44, the third of the packed data. XOR
    // with a nonzero value is sure to change it. The headers stay intact, so the archive still
    // opens and the damage shows only on unpacking.
    archive[30 + std::strlen("JIGYOSYO.CSV") + extra + 2] ^= 0x55;
    EXPECT_EQ(ErrorOf([&] { ListSourceReader::FromZip(archive); }),
              "ZIP ファイルが壊れています。（中の CSV ファイルを展開できません）");
}

} // namespace
