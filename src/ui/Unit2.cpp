#include "ui/Unit2.h"

#include <sys/stat.h>

#include <algorithm>

#include "datastore/DataLocation.h"
#include "listupdate/ListReplacement.h"
#include "platform/FileSystem.h"
#include "ui/AnsiText.h"
#include "ui/DownloadLink.h"
#include "ui/ProgramIcon.h"
#include "ui_Unit2.h"

namespace {

// The height of one line of the data text, as the form lays it out.
constexpr int CommentsHeight = 12;

// Read relative to the current directory, like the download link file.
constexpr const char* AboutDataFolder = "data";

// The user's own about.dat describes the user's own list, which an update wrote where the program's
// data folder cannot be written; while that list is in use, its folder's about.dat is shown.
FileSystem::Path AboutFolder() {
    const DataLocation location = DataLocation::ForProgramFolder(FileSystem::ExecutableDir());
    const FileSystem::Path own = location.UserDataFolder / "about.dat";
    struct stat status {};
    const bool ownInUse = location.UsesUsersList() && ::stat(own.c_str(), &status) == 0;
    return ownInUse ? location.UserDataFolder : FileSystem::Path(AboutDataFolder);
}

} // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TAboutBox>()) {
    ui->setupUi(this);
    connect(ui->OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    ShowProgramIcon();
    ShowAboutTexts();
    SizeLabelsToText();
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::ReloadAboutTexts() {
    ShowAboutTexts();
    SizeLabelsToText();
}

void TAboutBox::OKButtonClick() {
    accept();
}

// The form holds the 32 × 32 picture; the icon also carries a 64 × 64 one for high-density screens.
void TAboutBox::ShowProgramIcon() {
    ui->ProgramIcon->setPixmap(ProgramIcon().pixmap(ui->ProgramIcon->size(), devicePixelRatio()));
}

// The data line is shown only while about.dat describes the list beside it: after an update stopped
// between placing the two, the new edition is never shown with the old list.
void TAboutBox::ShowAboutTexts() {
    const FileSystem::Path folder = AboutFolder();
    const std::vector<std::string> lines =
        ReadNonEmptyLines((folder / "about.dat").native()).value_or(std::vector<std::string>{});
    const std::optional<AnsiString> dataLine = ListReplacement::DataLineInUse(folder);
    ui->Version->setText(lines.size() > 0 ? FromAnsi(lines[0]) : QStringLiteral("バージョンは不明です！"));
    ui->Comments->setText(dataLine ? FromAnsi(*dataLine) : QStringLiteral("データベース情報は不明です！"));
}

// The data text keeps its place and width; a line wider than that (an updated list's edition and
// count) wraps onto the lines below it, down to the copyright line, and is read whole from its tool
// tip and by a screen reader.
void TAboutBox::SizeLabelsToText() {
    ui->ProductName->adjustSize();
    ui->Version->adjustSize();
    QLabel* comments = ui->Comments;
    const QString text = comments->text();
    const bool wide = comments->fontMetrics().horizontalAdvance(text) > comments->width();
    comments->setWordWrap(wide);
    comments->setAlignment(Qt::AlignHCenter | (wide ? Qt::AlignTop : Qt::AlignVCenter));
    const int room = ui->Copyright->y() - comments->y();
    const int height = wide ? std::min(room, comments->heightForWidth(comments->width())) : CommentsHeight;
    comments->resize(comments->width(), std::max(CommentsHeight, height));
    comments->setToolTip(wide ? text : QString());
    comments->setAccessibleName(text);
    comments->setAccessibleDescription(text);
}
