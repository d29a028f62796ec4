/*
 * Turns a list of label records into a print preview, a print job or a PDF, on a sheet and with an
 * honorific chosen in the window. The constructor builds and lays out the controls, restores the
 * saved choices, connects the signals and then derives the start position's range from the sheet.
 * The output routes share Options(), which reads the controls at the moment of the call, and pass
 * the records to the sheet painter or the PDF writer. Both report progress through a callback
 * whose false return asks them to stop.
 */
#include "ui/LabelDialog.h"

#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>

#include "labels/BarcodeGeometry.h"
#include "labels/LabelLayout.h"
#include "shell/Dialogs.h"
#include "shell/HandlerGuard.h"
#include "ui/AccessibleControls.h"
#include "ui/DialogControls.h"
#include "ui/ProgramIcon.h"

namespace {

// The object name is an ASCII identifier; the accessible name is derived from the caption by
// SpokenCaption, as captions here can carry a mnemonic such as (&V).
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = NewButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(SpokenCaption(text));
    return button;
}

// The user's settings keys of the sheet and the honorific chosen last.
const QString LayoutKey = QStringLiteral("Labels/Layout");
const QString HonorificKey = QStringLiteral("Labels/Honorific");

// The save dialog starts in the user's documents folder, not wherever the program was started.
QString DefaultPdfPath(QWidget* parent) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString filter = QStringLiteral("PDF (*.pdf)");
    return Dialogs::Current().SaveFileName(parent, QStringLiteral("PDF に保存"),
                                           QDir(folder).filePath(QStringLiteral("宛名ラベル.pdf")), filter, &filter);
}

// The dialog works on the caller's printer object, so what the person picks is already in it when
// this returns true.
bool DefaultPrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The printer on the layout's paper, drawing from the paper's corner.
void SetUpPrinter(QPrinter& printer, const LabelLayout& layout) {
    printer.setFullPage(true);
    printer.setPageLayout(LabelSheetPainter::PageLayoutFor(layout));
}

} // namespace

// An empty function is replaced by its default here, so the later calls need no check. The choices
// are restored before the signals are connected, which keeps the restoring from writing the
// settings again; UpdateForLayout then has to be called by hand, since no handler has run yet.
LabelDialog::LabelDialog(std::vector<LabelRecord> labels, QWidget* parent, AskPdfPath askPdfPath,
                         ChoosePrinter choosePrinter)
    : QDialog(parent), labels_(std::move(labels)), askPdfPath_(askPdfPath ? std::move(askPdfPath) : DefaultPdfPath),
      choosePrinter_(choosePrinter ? std::move(choosePrinter) : DefaultPrinter) {
    InstallAccessibleControls();
    SetUpControls();
    LayOut();
    RestoreChoices();
    BindEvents();
    UpdateForLayout();
}

// The sheet and the honorific chosen last time, when they are still offered.
void LabelDialog::RestoreChoices() {
    const QSettings settings;
    // Both lookups give -1 when the stored value matches no entry, and the first entry is chosen
    // instead. The sheet is matched by its layout's Name, the honorific by its visible text, so
    // rewording an honorific entry loses the choice saved under the old wording.
    const int layout = layoutBox_->findData(settings.value(LayoutKey).toString());
    const int honorific = honorificBox_->findText(settings.value(HonorificKey).toString());
    layoutBox_->setCurrentIndex(layout >= 0 ? layout : 0);
    honorificBox_->setCurrentIndex(honorific >= 0 ? honorific : 0);
}

LabelDialog::~LabelDialog() = default;

void LabelDialog::SetUpControls() {
    setObjectName(QStringLiteral("LabelDialog"));
    setWindowTitle(QStringLiteral("宛名ラベルを作成"));
    setWindowIcon(ProgramIcon());
    layoutBox_ = new QComboBox(this);
    layoutBox_->setObjectName(QStringLiteral("LayoutBox"));
    // The title is what the person sees; the layout's Name travels as item data and is what
    // Options() looks up and the settings store.
    for (const LabelLayout& layout : LabelLayouts()) {
        layoutBox_->addItem(QString::fromUtf8(layout.Title.data(), static_cast<qsizetype>(layout.Title.size())),
                            QString::fromUtf8(layout.Name.data(), static_cast<qsizetype>(layout.Name.size())));
    }
    honorificBox_ = new QComboBox(this);
    honorificBox_->setObjectName(QStringLiteral("HonorificBox"));
    // The enum value is kept as an int in the item data, and Options() casts it back, so the
    // entries can be reordered freely except that the first is the fallback.
    honorificBox_->addItem(QStringLiteral("自動（会社・団体は御中、個人は様）"), static_cast<int>(Honorific::Auto));
    honorificBox_->addItem(QStringLiteral("様"), static_cast<int>(Honorific::Sama));
    honorificBox_->addItem(QStringLiteral("御中"), static_cast<int>(Honorific::Onchu));
    honorificBox_->addItem(QStringLiteral("なし"), static_cast<int>(Honorific::None));
    startBox_ = new QSpinBox(this);
    startBox_->setObjectName(QStringLiteral("StartBox"));
    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("SummaryLabel"));
    summaryLabel_->setWordWrap(true);
    // A label without barcode symbols is still made. With 10 labels of which 2 have no symbols,
    // the summary gives 10 and then 2; with none missing, the second sentence is left out.
    std::size_t withoutBarcode = 0;
    for (const LabelRecord& label : labels_) {
        withoutBarcode += label.Barcode.Symbols.empty() ? 1 : 0;
    }
    QString summary = QStringLiteral("%1 件のラベルを作ります。").arg(labels_.size());
    if (withoutBarcode != 0) {
        summary += QStringLiteral("そのうち %1 件はバーコードを付けられません（理由をラベルに記載します）。")
                       .arg(withoutBarcode);
    }
    summaryLabel_->setText(summary);
    summaryLabel_->setAccessibleName(summary);
    layoutNote_ = new QLabel(this);
    layoutNote_->setObjectName(QStringLiteral("LayoutNote"));
    layoutNote_->setWordWrap(true);
    previewButton_ = Button(QStringLiteral("プレビュー(&V)"), "PreviewButton", this);
    printButton_ = Button(QStringLiteral("印刷(&P)…"), "PrintButton", this);
    pdfButton_ = Button(QStringLiteral("PDF に保存(&S)…"), "PdfButton", this);
    closeButton_ = Button(QStringLiteral("閉じる"), "CloseButton", this);
}

void LabelDialog::LayOut() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(summaryLabel_, 0, 0, 1, 2);
    layout->addWidget(LabelFor(QStringLiteral("用紙(&L)："), layoutBox_, this), 1, 0);
    layout->addWidget(layoutBox_, 1, 1);
    layout->addWidget(LabelFor(QStringLiteral("敬称(&H)："), honorificBox_, this), 2, 0);
    layout->addWidget(honorificBox_, 2, 1);
    layout->addWidget(LabelFor(QStringLiteral("開始位置(&T)："), startBox_, this), 3, 0);
    layout->addWidget(startBox_, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {previewButton_, printButton_, pdfButton_, closeButton_}) {
        buttons->addWidget(button);
    }
    // The row numbers decide the places, not the order of the calls: the note takes row 4 and the
    // buttons row 5, both across the two columns.
    layout->addWidget(layoutNote_, 4, 0, 1, 2);
    layout->addLayout(buttons, 5, 0, 1, 2);
    ChainTabOrder({layoutBox_, honorificBox_, startBox_, previewButton_, printButton_, pdfButton_, closeButton_});
}

void LabelDialog::BindEvents() {
    // The choice is saved as soon as it changes, so it is kept even when nothing is printed. The
    // start position depends on the sheet and is recomputed here; it is not saved.
    connect(layoutBox_, &QComboBox::currentIndexChanged, this, [this] {
        QSettings().setValue(LayoutKey, layoutBox_->currentData().toString());
        Guarded([this] { UpdateForLayout(); });
    });
    connect(honorificBox_, &QComboBox::currentIndexChanged, this,
            [this] { QSettings().setValue(HonorificKey, honorificBox_->currentText()); });
    connect(previewButton_, &QPushButton::clicked, this, [this] { Guarded([this] { ShowPreview(); }); });
    connect(printButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Print(); }); });
    connect(pdfButton_, &QPushButton::clicked, this, [this] { Guarded([this] { SavePdf(); }); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
}

// The start position runs over the labels of the chosen sheet; a sheet too narrow for the
// barcode says so.
void LabelDialog::UpdateForLayout() {
    // Options() returns a temporary, but Layout is a pointer, so the reference is to the layout
    // itself. The lookup has to succeed, which holds as long as the box is filled from
    // LabelLayouts().
    const LabelLayout& layout = *Options().Layout;
    // Narrowing the range also pulls the current value in: position 8 becomes 1 on a sheet with
    // one label, and the box is then disabled as there is nothing to choose.
    startBox_->setRange(1, layout.LabelsPerSheet());
    startBox_->setEnabled(startBox_->maximum() > 1);
    // The barcode gets the label's width less the padding on both sides. When it does not fit, the
    // note says so but the output buttons stay enabled.
    const bool fits = FitBarcode(layout.LabelWidth - 2 * LabelPaddingX).has_value();
    layoutNote_->setText(fits ? QString()
                              : QStringLiteral("この用紙はラベルの幅が狭く、バーコードが入りません。"
                                               "バーコードを付けるには幅の広い用紙を選んでください。"));
    layoutNote_->setAccessibleName(layoutNote_->text());
}

LabelSheetOptions LabelDialog::Options() const {
    LabelSheetOptions options;
    options.Layout = FindLabelLayout(layoutBox_->currentData().toString().toStdString());
    options.NameHonorific = static_cast<Honorific>(honorificBox_->currentData().toInt());
    options.Start = startBox_->value();
    return options;
}

// The progress range is the number of labels, so the callback needs just the count done. As the
// window is modal, setValue also processes events, which lets a click on 中止 be seen by wasCanceled
// right after it.
bool LabelDialog::PaintWithProgress(QPagedPaintDevice& device) {
    QProgressDialog progress(QStringLiteral("ラベルを作成しています…"), QStringLiteral("中止"), 0,
                             static_cast<int>(labels_.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    return LabelSheetPainter::Paint(device, labels_, Options(), [&progress](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
}

void LabelDialog::ShowPreview() {
    // The preview is opened without waiting for it, so the printer cannot be a local as in
    // Print(). It has to outlive the preview that draws on it and is deleted on the preview's
    // destroyed signal.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    SetUpPrinter(*printer, *Options().Layout);
    auto* preview = new QPrintPreviewDialog(printer, this);
    preview->setObjectName(QStringLiteral("LabelPreview"));
    preview->setWindowTitle(QStringLiteral("宛名ラベルのプレビュー"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The preview can ask for painting more than once, and each request draws all the labels
    // again. The result is not used here, so cancelling shows no message.
    connect(preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* shown) { Guarded([this, shown] { PaintWithProgress(*shown); }); });
    connect(preview, &QObject::destroyed, this, [printer] { delete printer; });
    preview->resize(900, 700);
    preview->open();
}

void LabelDialog::Print() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog too, so that it opens with the sheet's paper already chosen.
    SetUpPrinter(printer, *Options().Layout);
    if (!choosePrinter_(printer, this)) {
        return;
    }
    // The labels are laid out on the sheet's own paper, whatever the print dialog left chosen.
    SetUpPrinter(printer, *Options().Layout);
    if (!PaintWithProgress(printer)) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information, QStringLiteral("印刷を中止しました。"));
    }
}

void LabelDialog::SavePdf() {
    QString path = askPdfPath_(this);
    if (path.isEmpty()) {
        return;
    }
    // The name 宛名 becomes 宛名.pdf, while 宛名.PDF is left alone because case is ignored.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    // WriteLabelsPdf receives this to fill, and it is shown when the call returns false.
    QString message;
    QProgressDialog progress(QStringLiteral("PDF を作成しています…"), QStringLiteral("中止"), 0,
                             static_cast<int>(labels_.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const bool written = WriteLabelsPdf(path, labels_, Options(), message, [&progress](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    // Takes the progress window away before the message appears; after a failure partway its value
    // has not reached the maximum, which would otherwise close it.
    progress.reset();
    Dialogs::Current().MessageDlg(this, written ? Dialogs::Kind::Information : Dialogs::Kind::Error,
                                  written ? QStringLiteral("PDF「%1」に保存しました。").arg(path) : message);
}
