#include "ui/DownloadLink.h"

#include <fstream>
#include <sstream>

#include <QString>
#include <QUrl>

#include "app/Dialogs.h"
#include "platform/CodePage.h"

namespace {

constexpr std::size_t TargetLine = 5;

void ErrorReaction(QWidget* parent) {
    Dialogs& dialogs = Dialogs::Current();
    dialogs.ErrorBeep();
    dialogs.MessageDlg(parent, Dialogs::Kind::Error, QStringLiteral("エラーが発生したため、処理を中止します！"));
}

QUrl ToUrl(const std::string& utf8Target) {
    return QUrl(QString::fromStdString(utf8Target), QUrl::StrictMode);
}

bool OpenTarget(const std::optional<std::string>& ansiTarget) {
    if (!ansiTarget) {
        return false;
    }
    const std::string target = CodePage::AnsiToUtf8(*ansiTarget);
    return IsWebAddress(target) && Dialogs::Current().OpenUrl(ToUrl(target));
}

std::optional<std::string> ReadFileText(const std::string& utf8Path) {
    std::ifstream file(utf8Path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return std::move(text).str();
}

std::optional<std::string> ReadDownloadTarget() {
    const auto text = ReadFileText(DownloadLinkFile);
    return text ? DownloadTarget(*text) : std::nullopt;
}

} // namespace

std::vector<std::string> NonEmptyLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (end != std::string_view::npos && line.ends_with('\r')) {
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
