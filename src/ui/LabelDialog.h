#pragma once

#include <functional>
#include <vector>

#include <QDialog>

#include "labels/LabelRecord.h"
#include "print/LabelSheetPainter.h"

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;

// Address labels for chosen rows: the sheet (or envelope), the honorific and the first free label
// of a used sheet; a preview in Qt's print preview, printing, and saving as PDF. Drawing many
// labels shows its progress and can be cancelled. Where to save and which printer to use are asked
// through the two functions given, which the save dialog (starting in the documents folder) and the
// print dialog answer by default. The sheet and the honorific chosen are kept for the next time.
class LabelDialog : public QDialog {
    Q_OBJECT
public:
    // The PDF's path, or empty when the person cancels.
    using AskPdfPath = std::function<QString(QWidget* parent)>;
    // Sets up the printer; false when the person cancels.
    using ChoosePrinter = std::function<bool(QPrinter& printer, QWidget* parent)>;

    explicit LabelDialog(std::vector<LabelRecord> labels, QWidget* parent = nullptr, AskPdfPath askPdfPath = {},
                         ChoosePrinter choosePrinter = {});
    ~LabelDialog() override;

    LabelSheetOptions Options() const;
    const std::vector<LabelRecord>& Labels() const { return labels_; }

private:
    void SetUpControls();
    void RestoreChoices();
    void LayOut();
    void BindEvents();
    void UpdateForLayout();
    void ShowPreview();
    void Print();
    void SavePdf();
    // Draws on the device with a cancellable progress window. False when cancelled.
    bool PaintWithProgress(QPagedPaintDevice& device);

    std::vector<LabelRecord> labels_;
    AskPdfPath askPdfPath_;
    ChoosePrinter choosePrinter_;

    QComboBox* layoutBox_ = nullptr;
    QComboBox* honorificBox_ = nullptr;
    QSpinBox* startBox_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QLabel* layoutNote_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* pdfButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
