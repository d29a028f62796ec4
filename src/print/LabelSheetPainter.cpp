#include "print/LabelSheetPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "labels/BarcodeGeometry.h"
#include "labels/LineBreaks.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace {

constexpr double PaddingX = LabelPaddingX;
constexpr double PaddingY = LabelPaddingY;
constexpr double NameGap = 1.0;
// The blank kept on every side of the barcode; the label's padding keeps it at the sides and below.
constexpr double BarcodeClearance = 2.0;
static_assert(LabelPaddingX >= BarcodeClearance && LabelPaddingY >= BarcodeClearance);
constexpr double SmallestTextPoints = 5.0;
const char* const FontFamily = "IPAGothic";

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The fonts of one run at each size used, with their metrics and every character's width measured
// once, so that a thousand labels measure little more than one does.
class FontSizes {
public:
    struct Size {
        QFont Font;
        QFontMetricsF Metrics;
        std::unordered_map<char32_t, double> Advances;
    };

    explicit FontSizes(QPaintDevice* device) : device_(device) {}

    Size& At(double points) {
        const long key = std::lround(points * 100);
        auto found = sizes_.find(key);
        if (found == sizes_.end()) {
            QFont font(FontFamily);
            font.setPointSizeF(points);
            found = sizes_.emplace(key, Size{font, QFontMetricsF(font, device_), {}}).first;
        }
        return found->second;
    }

    static double Advance(Size& size, char32_t c) {
        const auto [at, added] = size.Advances.try_emplace(c, 0.0);
        if (added) {
            at->second = size.Metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
        }
        return at->second;
    }

private:
    QPaintDevice* device_;
    std::map<long, Size> sizes_;
};

// Millimetres to the device's units, and the text of one label laid out at one size.
class LabelDrawing {
public:
    LabelDrawing(QPainter& painter, FontSizes& fonts, double unitsPerMm, const LabelRecord& label, Honorific honorific)
        : painter_(painter), fonts_(fonts), unitsPerMm_(unitsPerMm), label_(label), honorific_(honorific) {}

    void Draw(const LabelRect& rect) {
        const double width = rect.Width - 2 * PaddingX;
        barcode_ = label_.Barcode.Symbols.empty() ? std::nullopt : FitBarcode(width);
        double points = std::clamp(rect.Height / 4.2, 6.0, 11.0);
        while (points > SmallestTextPoints && Height(points, width) > rect.Height - 2 * PaddingY) {
            points -= 0.5;
        }
        Lay(points, rect.X + PaddingX, rect.Y + PaddingY, width, true);
    }

private:
    QRectF Mm(double x, double y, double width, double height) const {
        return {x * unitsPerMm_, y * unitsPerMm_, width * unitsPerMm_, height * unitsPerMm_};
    }

    // A text's lines at a size, each paragraph broken in the width by the line-breaking rules; the
    // last keepWithEnd characters of the last paragraph stay with the character before them.
    std::vector<QString> Lines(const QString& text, FontSizes::Size& size, double width,
                               std::size_t keepWithEnd) const {
        const auto advance = [&size](char32_t c) { return FontSizes::Advance(size, c); };
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        std::vector<QString> lines;
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            const std::size_t keep = p + 1 == paragraphs.size() ? keepWithEnd : 0;
            for (const std::u32string& line :
                 BreakLines(paragraphs[p].toStdU32String(), width * unitsPerMm_, advance, keep)) {
                lines.push_back(QString::fromStdU32String(line));
            }
        }
        return lines;
    }

    // Lays a text out in the width from (x, y); draws it when asked. The height it takes.
    double TextLine(const QString& text, double points, double x, double y, double width, bool draw,
                    std::size_t keepWithEnd = 0) {
        if (text.isEmpty()) {
            return 0.0;
        }
        FontSizes::Size& size = fonts_.At(points);
        const QFontMetricsF& metrics = size.Metrics;
        const std::vector<QString> lines = Lines(text, size, width, keepWithEnd);
        if (draw) {
            painter_.setFont(size.Font);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const double baseline =
                    y * unitsPerMm_ + static_cast<double>(i) * metrics.lineSpacing() + metrics.ascent();
                painter_.drawText(QPointF(x * unitsPerMm_, baseline), lines[i]);
            }
        }
        return static_cast<double>(lines.size()) * metrics.lineSpacing() / unitsPerMm_;
    }

    // The name's size: shrunk (to no less than 70 %) until its widest line fits the width whole,
    // before any line of it is broken.
    double NamePoints(const QString& names, double points, double width) const {
        const double least = std::max(points * 0.7, SmallestTextPoints);
        for (; points > least; points -= 0.25) {
            FontSizes::Size& size = fonts_.At(points);
            double widest = 0;
            for (const QString& line : names.split(QLatin1Char('\n'))) {
                double lineWidth = 0;
                for (const char32_t c : line.toStdU32String()) {
                    lineWidth += FontSizes::Advance(size, c);
                }
                widest = std::max(widest, lineWidth);
            }
            if (widest <= width * unitsPerMm_) {
                break;
            }
        }
        return std::max(points, least);
    }

    // The blank and the honorific that end the name, kept on the name's last line.
    std::size_t HonorificLength() const {
        const std::string_view honorific = HonorificText(honorific_);
        return honorific.empty() ? 0
                                 : 1 + static_cast<std::size_t>(Text(std::string(honorific)).toStdU32String().size());
    }

    QString NameLines() const {
        QStringList lines;
        for (const std::string* part : {&label_.Name, &label_.Department}) {
            if (!part->empty()) {
                lines << Text(*part);
            }
        }
        const QString honorific = Text(std::string(HonorificText(honorific_)));
        if (!lines.isEmpty() && !honorific.isEmpty()) {
            lines.back() += QStringLiteral("　") + honorific;
        }
        return lines.join(QLatin1Char('\n'));
    }

    double Height(double points, double width) { return Lay(points, 0, 0, width, false); }

    // Lays the label out from its top left corner; draws it when asked. The height it takes. The
    // barcode stands alone directly below the addressee's name, with a clear band around it.
    double Lay(double points, double x, double y, double width, bool draw) {
        const double top = y;
        const auto [street, building] = SplitBuilding(label_.Address);
        const std::string buildingLine = label_.Building.empty() ? building : label_.Building;
        y += TextLine(QStringLiteral("〒") + CodeText(), points * 0.9, x, y, width, draw);
        y += TextLine(Text(street), points, x, y, width, draw);
        y += TextLine(Text(buildingLine), points, x, y, width, draw);
        y += NameGap;
        const QString names = NameLines();
        y += TextLine(names, NamePoints(names, points * 1.1, width), x, y, width, draw, HonorificLength());
        if (barcode_) {
            y += BarcodeClearance;
            if (draw) {
                DrawBarcode(x, y);
            }
            return y + barcode_->LongBar - top;
        }
        y += NameGap;
        y += TextLine(Text(label_.Barcode.Reason.empty() ? std::string("（このラベルの幅ではバーコードが入りません）")
                                                         : "（" + label_.Barcode.Reason + "）"),
                      std::max(points * 0.55, 4.0), x, y, width, draw);
        return y - top;
    }

    QString CodeText() const {
        const std::string& code = label_.Barcode.Code.size() == 7 ? label_.Barcode.Code : label_.Code;
        QString text = Text(code);
        if (label_.Barcode.Code.size() == 7) {
            text.insert(3, QLatin1Char('-'));
        }
        return text;
    }

    // The bars as one path, filled once: a PDF holds one drawing per barcode, not 67.
    void DrawBarcode(double x, double y) {
        const BarcodeGeometry& g = *barcode_;
        QPainterPath bars;
        int index = 0;
        for (const BarcodeSymbol symbol : label_.Barcode.Symbols) {
            for (const Bar bar : BarsOf(symbol)) {
                const double left = x + index++ * g.Pitch;
                double top = 0.0;
                double bottom = g.LongBar;
                if (bar == Bar::Upper) {
                    bottom = g.UpperBarBottom();
                } else if (bar == Bar::Lower) {
                    top = g.LowerBarTop();
                } else if (bar == Bar::Timing) {
                    top = g.LowerBarTop();
                    bottom = g.UpperBarBottom();
                }
                bars.addRect(Mm(left, y + top, g.BarWidth, bottom - top));
            }
        }
        painter_.fillPath(bars, Qt::black);
    }

    QPainter& painter_;
    FontSizes& fonts_;
    double unitsPerMm_;
    const LabelRecord& label_;
    Honorific honorific_;
    std::optional<BarcodeGeometry> barcode_;
};

} // namespace

QPageLayout LabelSheetPainter::PageLayoutFor(const LabelLayout& layout) {
    const bool landscape = layout.PaperWidth > layout.PaperHeight;
    const QSizeF portrait(std::min(layout.PaperWidth, layout.PaperHeight),
                          std::max(layout.PaperWidth, layout.PaperHeight));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool LabelSheetPainter::Paint(QPagedPaintDevice& device, const std::vector<LabelRecord>& labels,
                              const LabelSheetOptions& options, const Progress& progress) {
    const LabelLayout& layout = *options.Layout;
    QPainter painter(&device);
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    const std::vector<LabelPlace> places = PlaceLabels(layout, static_cast<int>(labels.size()), options.Start);
    FontSizes fonts(&device);
    int sheet = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (places[i].Sheet != sheet) {
            device.newPage();
            sheet = places[i].Sheet;
        }
        LabelDrawing(painter, fonts, unitsPerMm, labels[i], LabelHonorific(labels[i], options.NameHonorific))
            .Draw(LabelPosition(layout, places[i].Position));
        if (progress && !progress(static_cast<int>(i + 1), static_cast<int>(labels.size()))) {
            return false;
        }
    }
    return true;
}

namespace {

// What the PDF writer writes, handed to an atomic file. No exception may pass through Qt, so a
// failed write is noted and reported at the end.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(FileSystem::AtomicFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool Failed() const { return failed_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        try {
            file_.Write(std::string_view(data, static_cast<std::size_t>(size)));
            return size;
        } catch (const Exception&) {
            failed_ = true;
            return -1;
        }
    }

private:
    FileSystem::AtomicFile& file_;
    bool failed_ = false;
};

QString CannotWrite(const QString& path) {
    return QStringLiteral("PDF「%1」を書き込めませんでした。保存先のフォルダと空き容量を確かめてください。").arg(path);
}

// The file the PDF goes to, or nothing with the message: what is no regular file is refused as
// such, any other failure as one of the folder or its rights.
std::unique_ptr<FileSystem::AtomicFile> OpenPdf(const QString& path, QString& message) {
    const FileSystem::Path native = path.toStdString();
    try {
        FileSystem::CheckReplaceable(native);
    } catch (const Exception& error) {
        message = QString::fromStdString(error.Message());
        return nullptr;
    }
    try {
        return std::make_unique<FileSystem::AtomicFile>(native);
    } catch (const Exception&) {
        message =
            QStringLiteral("PDF「%1」を書き込めませんでした。保存先のフォルダと書き込みの権限を確かめてください。")
                .arg(path);
        return nullptr;
    }
}

} // namespace

bool WriteLabelsPdf(const QString& path, const std::vector<LabelRecord>& labels, const LabelSheetOptions& options,
                    QString& message, const LabelSheetPainter::Progress& progress) {
    // The PDF goes to a temporary file that replaces the named one only when whole; a link at the
    // name is replaced, never followed.
    const std::unique_ptr<FileSystem::AtomicFile> file = OpenPdf(path, message);
    if (!file) {
        return false;
    }
    AtomicFileDevice device(*file);
    bool completed = false;
    {
        QPdfWriter writer(&device);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("ミルテア"));
        writer.setTitle(QStringLiteral("宛名ラベル"));
        writer.setPageLayout(LabelSheetPainter::PageLayoutFor(*options.Layout));
        completed = LabelSheetPainter::Paint(writer, labels, options, progress);
    }
    // A last chance to stop before the file is put in place.
    const int total = static_cast<int>(labels.size());
    if (!completed || (progress && !progress(total, total))) {
        message = QStringLiteral("PDF の作成を中止しました。");
        return false;
    }
    try {
        if (!device.Failed()) {
            file->Commit();
            return true;
        }
    } catch (const Exception&) {
    }
    message = CannotWrite(path);
    return false;
}
