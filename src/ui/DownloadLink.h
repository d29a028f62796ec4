#pragma once

class QWidget;

// Opens the download page named by the sixth non-empty line of "最新版のダウンロード.html" in the
// current directory; any failure gives the error sound and the error dialog.
void OpenDownloadLink(QWidget* parent);
