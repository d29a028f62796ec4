#include "listupdate/ListValidation.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "listupdate/AnsiCharacters.h"
#include "listupdate/ListUpdateError.h"
#include "listupdate/TrialSplit.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/StringList.h"
#include "platform/SystemCalls.h"

namespace ListValidation {
namespace {

namespace fs = std::filesystem;

const std::string Heading = "新しいデータは使えません。";

constexpr std::string_view ScratchPrefix = "miltea-check-";

// The process id in a scratch folder's name ("miltea-check-1234-AbCdEf"), or 0.
pid_t ScratchOwner(std::string_view name) {
    if (!name.starts_with(ScratchPrefix)) {
        return 0;
    }
    name.remove_prefix(ScratchPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash > 9 || dash == std::string_view::npos ||
        name.substr(0, dash).find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

// Removes the scratch folders of checks whose process has ended (killed before it could remove
// them). Only real folders of this user are touched: the temporary folder is shared.
void RemoveStaleScratchFolders(const fs::path& temporary) {
    std::error_code error;
    for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
        const pid_t owner = ScratchOwner(it->path().filename().native());
        struct stat status {};
        if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH ||
            ::lstat(it->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// An application folder with a data folder under the system's temporary folder, removed with
// everything in it at the end. Its name carries the process id, so a later check can tell one
// left by a process that has ended.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        RemoveStaleScratchFolders(temporary);
        std::string pattern =
            (temporary / (std::string(ScratchPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (error || ::mkdtemp(pattern.data()) == nullptr) {
            throw EListUpdateError(Heading + "確認用の一時フォルダを作れません。");
        }
        path_ = pattern;
        if (!fs::create_directory(path_ / "data", error)) {
            fs::remove_all(path_, error);
            throw EListUpdateError(Heading + "確認用の一時フォルダを作れません。");
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Root() const { return path_; }

private:
    fs::path path_;
};

[[noreturn]] void FailAt(const ListRecord& record, const std::string& why) {
    throw EListUpdateError(Heading + std::to_string(record.Line()) + " 行目: " + why);
}

bool HasControlByte(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; });
}

bool HasByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

bool IsCode(std::string_view code) {
    return code.size() == 7 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckLine(std::string_view line, const ListRecord& record, bool checkCharacters) {
    if (HasControlByte(line)) {
        FailAt(record, "制御文字が含まれています。");
    }
    if (checkCharacters && !AnsiCharacters::AllDecode(line)) {
        FailAt(record, "シフト JIS（コードページ 932）として読めないバイトがあります。");
    }
    if (record.FieldsFound() < ListRecord::FieldCount) {
        FailAt(record, "項目が " + std::to_string(ListRecord::FieldCount) + " 個ありません（" +
                           std::to_string(record.FieldsFound()) + " 個）。");
    }
    if (!IsCode(record.Code())) {
        FailAt(record, "郵便番号「" + CodePage::AnsiToUtf8(record.Code()) + "」が 7 桁の半角数字ではありません。");
    }
}

// True when the text is valid UTF-8 with at least one character beyond ASCII: text in code page
// 932 practically never is, a file saved as UTF-8 without a byte-order mark nearly always.
bool LooksLikeUtf8(std::string_view text) {
    bool beyondAscii = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        beyondAscii = beyondAscii || length > 1;
        i += length;
    }
    return beyondAscii;
}

// The text of bytes that start with a byte-order mark, as UTF-8.
std::string MarkedTextAsUtf8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return std::string(bytes.substr(3));
    }
    return CodePage::Utf16ToUtf8(bytes.substr(2), bytes.starts_with("\xFE\xFF"));
}

// Length of the UTF-8 character at the start of the text, 1 for a byte that starts none.
std::size_t CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, text.size());
}

// A marked text is converted to code page 932 as it loads, where a character the code page lacks
// would become "?" unseen: such a character is refused with its line.
void CheckMarkedCharacters(std::string_view bytes, const Cancelled& cancelled) {
    const std::string text = MarkedTextAsUtf8(bytes);
    if (CodePage::Utf8FitsAnsi(text)) {
        return;
    }
    StringList lines;
    lines.SetText(text);
    std::size_t index = 0;
    for (std::string_view line : lines) {
        if (index++ % 4096 == 0 && cancelled && cancelled()) {
            throw EListUpdateCancelled();
        }
        if (CodePage::Utf8FitsAnsi(line)) {
            continue;
        }
        for (; !line.empty(); line.remove_prefix(CharacterLength(line))) {
            const std::string_view character = line.substr(0, CharacterLength(line));
            if (!CodePage::Utf8FitsAnsi(character)) {
                throw EListUpdateError(Heading + std::to_string(index) + " 行目の「" + std::string(character) +
                                       "」はシフト JIS で表せません。");
            }
        }
    }
}

// The records of the lines, each checked. Text converted from a marked encoding holds only
// characters of code page 932 once its characters are checked; only unmarked bytes need their
// bytes checked.
std::vector<ListRecord> CheckedRecords(const StringList& lines, std::string_view bytes, const Cancelled& cancelled) {
    const bool checkCharacters = !HasByteOrderMark(bytes);
    std::vector<ListRecord> records = ParseRecords(lines);
    std::size_t index = 0;
    for (const std::string_view line : lines) {
        if (index % 4096 == 0 && cancelled && cancelled()) {
            throw EListUpdateCancelled();
        }
        CheckLine(line, records[index++], checkCharacters);
    }
    return records;
}

void CheckSplit(std::string_view bytes) {
    const ScratchFolder folder;
    const FileSystem::Path data = folder.Root() / "data";
    const int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    try {
        // A trial copy, removed at once: nothing to flush to the disk.
        FileSystem::WriteFileAtomicAt(fd, "JIGYOSYO.CSV", bytes, data / "JIGYOSYO.CSV", FileSystem::Access::Private,
                                      SystemCalls::Real(), FileSystem::Durability::UntilRestart);
        ::close(fd);
    } catch (const Exception& error) {
        ::close(fd);
        throw EListUpdateError(Heading + "確認用の一時ファイルを書けません。" + error.Message());
    }
    const std::string report = TrialSplitReport(folder.Root());
    if (!report.empty()) {
        throw EListUpdateError(Heading + "都道府県ごとに振り分けられません。\n" + report);
    }
}

} // namespace

std::vector<ListRecord> Validate(std::string_view bytes, const Cancelled& cancelled) {
    if (HasByteOrderMark(bytes)) {
        CheckMarkedCharacters(bytes, cancelled);
    }
    StringList lines;
    lines.LoadFromBytes(std::string(bytes));
    if (lines.Count() == 0) {
        throw EListUpdateError(Heading + "データが 1 件もありません。");
    }
    if (!HasByteOrderMark(bytes) && LooksLikeUtf8(bytes)) {
        throw EListUpdateError(Heading + "文字コードが UTF-8（BOM なし）のようです。シフト JIS（コードページ 932）の"
                                         "ファイルを選んでください。");
    }
    std::vector<ListRecord> records = CheckedRecords(lines, bytes, cancelled);
    if (cancelled && cancelled()) {
        throw EListUpdateCancelled();
    }
    CheckSplit(bytes);
    return records;
}

} // namespace ListValidation
