#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The file whose sixth non-empty line names the download page, read from the current directory.
inline constexpr const char* DownloadLinkFile = "最新版のダウンロード.html";

// The lines of a text read as text: a line ends at a line feed, and a carriage return right before
// the line feed is not part of it. Empty lines are left out; a line of blanks is kept whole.
std::vector<std::string> NonEmptyLines(std::string_view text);

// The non-empty lines of a file (bytes as stored, no conversion), or nothing when it cannot be read.
// The file may be of any length.
std::optional<std::vector<std::string>> ReadNonEmptyLines(const std::string& utf8Path);

// The download target of a link file's text: its sixth non-empty line, or nothing when it has fewer.
std::optional<std::string> DownloadTarget(std::string_view text);

// True for a complete http or https address with a host. Anything else (a local file, a program, a
// mail address, text with blanks) must not reach the desktop's opener.
bool IsWebAddress(const std::string& utf8Target);

// Opens the download page named by the sixth non-empty line of the link file (code page 932 text).
// A missing file, fewer than six non-empty lines, a target that is not a web address and an opener
// that fails all give the error sound and the error dialog.
void OpenDownloadLink(QWidget* parent);
