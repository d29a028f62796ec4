#include "ui/DownloadLink.h"

void OpenDownloadLink(QWidget*) {}
