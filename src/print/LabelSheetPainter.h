#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>
#include <vector>

#include "labels/LabelLayout.h"
#include "labels/LabelRecord.h"

class QPagedPaintDevice;
class QPainter;

// What a run of labels is printed with: the sheet, the honorific and the first free label.
struct LabelSheetOptions {
    const LabelLayout* Layout = nullptr;
    Honorific NameHonorific = Honorific::Auto;
    int Start = 1;
};

// Draws labels on a paged device, a PDF writer or a printer, one sheet per page: on each label 〒
// and the code, the address wrapped with its building on a line of its own, the name and
// department with the honorific, and directly below the name the customer barcode alone, as
// filled rectangles with 2 mm of blank around it (or, in small type, why there is none). Text is set in IPA Gothic,
// which the PDF embeds. Sizes are in millimetres from the paper's corner; a printer must be set to print on the full
// page.
class LabelSheetPainter {
public:
    // Called after each label with the labels done and in all; false stops the drawing.
    using Progress = std::function<bool(int done, int total)>;

    // The page of a layout: its paper, without margins.
    static QPageLayout PageLayoutFor(const LabelLayout& layout);

    // Draws every label, starting a page for each sheet after the first. False when stopped.
    static bool Paint(QPagedPaintDevice& device, const std::vector<LabelRecord>& labels,
                      const LabelSheetOptions& options, const Progress& progress = {});
};

// Writes the labels to a PDF file through a temporary file, put in place only once whole (with the
// mode of the file it replaces; a link at the name is replaced, never followed). Progress is asked
// once more just before that, so a stop then still leaves the file as it was. False with a message
// (Japanese) when the file cannot be written (also when a folder or a device stands at the name)
// or the drawing was stopped; then nothing is left.
bool WriteLabelsPdf(const QString& path, const std::vector<LabelRecord>& labels, const LabelSheetOptions& options,
                    QString& message, const LabelSheetPainter::Progress& progress = {});
