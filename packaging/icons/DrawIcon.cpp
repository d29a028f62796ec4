// Draws the program icon at one size and saves it as PNG: a red rounded square with the white
// postal mark and, from 32 pixels up, a small magnifying glass for the search.
//
//     miltea-draw-icon <size> <file.png>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

void DrawBackground(QPainter& painter, qreal size) {
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, QColor(0xe8, 0x38, 0x28));
    gradient.setColorAt(1, QColor(0xb8, 0x12, 0x10));
    const qreal margin = size / 32;
    const QRectF square(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(square, size / 6, size / 6);
}

// The postal mark: two bars and a stem hanging from the lower bar.
void DrawPostalMark(QPainter& painter, qreal size) {
    const qreal bar = std::max<qreal>(size / 9, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(size * 0.22, size * 0.20, size * 0.56, bar));
    painter.drawRect(QRectF(size * 0.22, size * 0.40, size * 0.56, bar));
    painter.drawRect(QRectF(size * 0.50 - bar / 2, size * 0.40, bar, size * 0.42));
}

void DrawMagnifier(QPainter& painter, qreal size) {
    const qreal lens = size * 0.26;
    const QPointF centre(size * 0.70, size * 0.70);
    QPen pen(QColor(0x20, 0x20, 0x20), size / 16, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(QColor(0xff, 0xf4, 0xc0));
    painter.drawEllipse(centre, lens / 2, lens / 2);
    pen.setWidthF(size / 10);
    painter.setPen(pen);
    painter.drawLine(centre + QPointF(lens * 0.40, lens * 0.40), centre + QPointF(lens * 0.85, lens * 0.85));
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter, size);
    DrawPostalMark(painter, size);
    if (size >= 32) {
        DrawMagnifier(painter, size);
    }
    return image;
}

} // namespace

// Paints into an image only, so it needs no display and no application object.
int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: miltea-draw-icon <size> <file.png>\n";
        return EXIT_FAILURE;
    }
    const int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024 || !DrawIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::cerr << "miltea-draw-icon: cannot draw " << argv[1] << " pixels into " << argv[2] << "\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
