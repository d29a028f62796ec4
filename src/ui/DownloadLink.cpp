/*
 * Reads a web address out of a local text file and opens it on the desktop. OpenDownloadLink runs
 * the whole chain: read the file, pick the line, convert it, check it, open it. Each step answers
 * failure with nothing or false, so all failures meet in one error message.
 */
#include "ui/DownloadLink.h"

#include <QString>
#include <QUrl>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/TextSplit.h"
#include "shell/Dialogs.h"

namespace {

// Counted from zero, so this is the sixth line.
constexpr std::size_t TargetLine = 5;

void ErrorReaction(QWidget* parent) {
    Dialogs& dialogs = Dialogs::Current();
    dialogs.ErrorBeep();
    dialogs.MessageDlg(parent, Dialogs::Kind::Error, QStringLiteral("エラーが発生したため、処理を中止します！"));
}

QUrl ToUrl(const std::string& utf8Target) {
    // Strict parsing makes a malformed address invalid instead of repairing it. The check and the
    // opening both use this function, so they see the same address.
    return QUrl(QString::fromStdString(utf8Target), QUrl::StrictMode);
}

bool OpenTarget(const std::optional<std::string>& ansiTarget) {
    if (!ansiTarget) {
        return false;
    }
    const std::string target = CodePage::AnsiToUtf8(*ansiTarget);
    // The check comes first, so the opener is not called for a target that fails it.
    return IsWebAddress(target) && Dialogs::Current().OpenUrl(ToUrl(target));
}

std::optional<std::string> ReadFileText(const std::string& utf8Path) {
    try {
        return FileSystem::ReadFile(utf8Path);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> ReadDownloadTarget() {
    const auto text = ReadFileText(DownloadLinkFile);
    return text ? DownloadTarget(*text) : std::nullopt;
}

} // namespace

std::vector<std::string> NonEmptyLines(std::string_view text) {
    std::vector<std::string> lines;
    // For example, a, CR LF, CR LF, b, CR gives two lines: a, and b with its CR, since no LF
    // follows that one.
    const std::vector<std::string_view> pieces = SplitOn(text, "\n");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string_view line = pieces[i];
        // A line ends at LF or CR LF; a CR with no LF after it is part of the text.
        if (i + 1 < pieces.size() && line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            lines.emplace_back(line);
        }
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadNonEmptyLines(const std::string& utf8Path) {
    const auto text = ReadFileText(utf8Path);
    return text ? std::optional(NonEmptyLines(*text)) : std::nullopt;
}

std::optional<std::string> DownloadTarget(std::string_view text) {
    std::vector<std::string> lines = NonEmptyLines(text);
    // Five lines or fewer have no index 5. Empty lines are already gone and do not count.
    if (lines.size() <= TargetLine) {
        return std::nullopt;
    }
    return std::move(lines[TargetLine]);
}

bool IsWebAddress(const std::string& utf8Target) {
    const QUrl url = ToUrl(utf8Target);
    const QString scheme = url.scheme();
    const bool web =
        scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
    return url.isValid() && web && !url.host().isEmpty();
}

void OpenDownloadLink(QWidget* parent) {
    if (!OpenTarget(ReadDownloadTarget())) {
        ErrorReaction(parent);
    }
}
