// Draws the program's pictures and icon files into a folder:
//   velmora_draw_assets <images folder> <font file>
// The font file gives the family of the texts in the logo and the splash picture.

#include "iconfiles.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

const QColor accent("#158FA7");
const QColor accentDark("#0E6A7D");
const QColor ink("#23313A");

// The glyphs are designed in a 100 x 100 box, centred in the picture.
using Glyph = std::function<QPainterPath()>;

QPainterPath stroked(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath roundedRect(QRectF rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath path = polyline({a, b, c});
    path.closeSubpath();
    return path;
}

QPainterPath barChartGlyph()
{
    QPainterPath path = roundedRect(QRectF(8, 84, 84, 7), 2);
    path.addPath(roundedRect(QRectF(13, 52, 14, 28), 2));
    path.addPath(roundedRect(QRectF(33, 30, 14, 50), 2));
    path.addPath(roundedRect(QRectF(53, 42, 14, 38), 2));
    path.addPath(roundedRect(QRectF(73, 12, 14, 68), 2));
    return path;
}

QPainterPath settingsGlyph()
{
    QPainterPath gear = circle(QPointF(50, 50), 33);
    for (int tooth = 0; tooth < 8; ++tooth) {
        QTransform turn;
        turn.translate(50, 50);
        turn.rotate(tooth * 45.0);
        gear = gear.united(turn.map(roundedRect(QRectF(-8, -46, 16, 20), 3)));
    }
    return gear.subtracted(circle(QPointF(50, 50), 14));
}

QPainterPath infoGlyph()
{
    QPainterPath path = circle(QPointF(50, 50), 47).subtracted(circle(QPointF(50, 50), 38));
    path.addPath(circle(QPointF(50, 29), 6.5));
    path.addPath(roundedRect(QRectF(43.5, 41, 13, 35), 3));
    return path;
}

QPainterPath downloadGlyph()
{
    QPainterPath path = roundedRect(QRectF(42, 6, 16, 46), 3);
    path = path.united(triangle(QPointF(22, 44), QPointF(78, 44), QPointF(50, 72)));
    path.addPath(stroked(polyline({QPointF(12, 62), QPointF(12, 89), QPointF(88, 89), QPointF(88, 62)}), 9));
    return path;
}

QPainterPath questionAnswerGlyph()
{
    QPainterPath back = roundedRect(QRectF(6, 8, 58, 42), 8);
    back = back.united(triangle(QPointF(14, 46), QPointF(30, 46), QPointF(12, 62)));
    QPainterPath front = roundedRect(QRectF(34, 36, 60, 42), 8);
    front = front.united(triangle(QPointF(72, 74), QPointF(88, 74), QPointF(91, 92)));

    QPainterPath path = back.subtracted(front.united(stroked(front, 10)));
    path.addPath(front.subtracted(roundedRect(QRectF(44, 48, 40, 5), 2.5))
                     .subtracted(roundedRect(QRectF(44, 59, 28, 5), 2.5)));
    return path;
}

QPainterPath securityGlyph()
{
    QPainterPath shield;
    shield.moveTo(50, 5);
    shield.lineTo(86, 18);
    shield.lineTo(86, 44);
    shield.cubicTo(86, 68, 70, 86, 50, 95);
    shield.cubicTo(30, 86, 14, 68, 14, 44);
    shield.lineTo(14, 18);
    shield.closeSubpath();
    return shield.subtracted(stroked(polyline({QPointF(32, 50), QPointF(45, 63), QPointF(69, 37)}), 9));
}

// An arc of the update arrows, angles in degrees counter-clockwise from three o'clock.
QPainterPath arrowArc(qreal startAngle, qreal sweep)
{
    const QPointF centre(50, 50);
    const qreal radius = 34;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, startAngle);
    arc.arcTo(box, startAngle, sweep);
    QPainterPath path = stroked(arc, 9);

    const qreal end = qDegreesToRadians(startAngle + sweep);
    const QPointF outward(qCos(end), -qSin(end));
    const QPointF ahead(-qSin(end), -qCos(end));
    const QPointF tip = centre + radius * outward;
    path = path.united(triangle(tip + 11 * outward, tip - 11 * outward, tip + 13 * ahead));
    return path;
}

QPainterPath updateGlyph()
{
    return arrowArc(20, 140).united(arrowArc(200, 140));
}

QPainterPath diagnosticGlyph()
{
    QPainterPath screen =
        roundedRect(QRectF(6, 10, 88, 62), 7).subtracted(roundedRect(QRectF(13, 17, 74, 48), 3));
    screen.addPath(roundedRect(QRectF(44, 72, 12, 12), 1));
    screen.addPath(roundedRect(QRectF(26, 83, 48, 7), 3));
    screen.addPath(stroked(polyline({QPointF(18, 44), QPointF(32, 44), QPointF(38, 33), QPointF(46, 58),
                                     QPointF(54, 25), QPointF(61, 44), QPointF(82, 44)}),
                           5));
    return screen;
}

QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage glyphImage(QSize size, const QPainterPath &glyph, const QColor &colour)
{
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = qMin(size.width(), size.height()) / 100.0;
    painter.translate((size.width() - 100 * scale) / 2, (size.height() - 100 * scale) / 2);
    painter.scale(scale, scale);
    painter.fillPath(glyph, colour);
    return image;
}

QPainterPath star()
{
    QPainterPath path;
    for (int point = 0; point < 10; ++point) {
        const qreal radius = point % 2 == 0 ? 10.5 : 4.4;
        const qreal angle = qDegreesToRadians(-90.0 + point * 36.0);
        const QPointF corner(12 + radius * qCos(angle), 12.8 + radius * qSin(angle));
        if (point == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

QImage starImage(bool filled)
{
    QImage image = transparentImage(QSize(24, 24));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        painter.fillPath(star(), Qt::black);
    } else {
        QPen pen(Qt::black, 1.6);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(star(), pen);
    }
    return image;
}

// The program's mark: a pulse line in a disc, drawn in a 256 x 256 box.
void drawMark(QPainter &painter, bool square)
{
    QLinearGradient fill(0, 0, 0, 256);
    fill.setColorAt(0, accent.lighter(115));
    fill.setColorAt(1, accentDark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    if (square)
        painter.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);
    else
        painter.drawEllipse(QRectF(8, 8, 240, 240));

    QPen pulse(Qt::white, 18);
    pulse.setCapStyle(Qt::RoundCap);
    pulse.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pulse);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(44, 128), QPointF(84, 128), QPointF(108, 180), QPointF(146, 70),
                                    QPointF(170, 140), QPointF(212, 140)}));
}

QImage appIcon(int size)
{
    QImage image = transparentImage(QSize(size, size));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);
    drawMark(painter, true);
    return image;
}

QFont pixelFont(const QString &family, int pixels, bool bold, qreal spacing = 0)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    if (spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QImage logo(const QString &family)
{
    QImage image(540, 212, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.save();
    painter.translate(26, 26);
    painter.scale(160 / 256.0, 160 / 256.0);
    drawMark(painter, false);
    painter.restore();

    painter.setPen(ink);
    painter.setFont(pixelFont(family, 70, true));
    painter.drawText(QPointF(210, 118), "Velmora");
    painter.setPen(accent);
    painter.setFont(pixelFont(family, 30, false, 9));
    painter.drawText(QPointF(214, 166), "QUORIX");
    return image;
}

QImage splash(const QString &family)
{
    const QSize size(1250, 1668);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, Qt::white);
    background.setColorAt(1, QColor("#DDF0F4"));
    painter.fillRect(image.rect(), background);

    painter.save();
    painter.translate(625 - 280, 300);
    painter.scale(560 / 256.0, 560 / 256.0);
    drawMark(painter, false);
    painter.restore();

    painter.setPen(ink);
    painter.setFont(pixelFont(family, 128, true));
    painter.drawText(QRectF(0, 930, size.width(), 170), Qt::AlignHCenter | Qt::AlignVCenter, "Velmora");
    painter.setPen(accent);
    painter.setFont(pixelFont(family, 60, false, 24));
    painter.drawText(QRectF(0, 1090, size.width(), 90), Qt::AlignHCenter | Qt::AlignVCenter, "QUORIX");
    painter.setPen(QColor("#5A6B74"));
    painter.setFont(pixelFont(family, 40, false));
    painter.drawText(QRectF(0, 1190, size.width(), 70), Qt::AlignHCenter | Qt::AlignVCenter,
                     "Ventilation records companion");

    // Three breathing waves along the bottom edge.
    for (int wave = 0; wave < 3; ++wave) {
        QPainterPath path;
        const qreal base = 1480 + wave * 45;
        for (int x = 0; x <= size.width(); x += 10) {
            const QPointF point(x, base - 38 * qSin((x + wave * 140) * 2 * M_PI / 625.0));
            if (x == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        QColor colour = accent;
        colour.setAlpha(90 - wave * 22);
        painter.setPen(QPen(colour, 10, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(path);
    }
    return image;
}

bool save(const QImage &image, const QString &fileName, const char *format, int quality = -1)
{
    if (image.save(fileName, format, quality))
        return true;
    std::fprintf(stderr, "Cannot write %s\n", qPrintable(fileName));
    return false;
}

bool writeIconResourceScript(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    file.write("IDI_APPICON ICON DISCARDABLE \"appicon.ico\"\n");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <images folder> <font file>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int fontId = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    if (fontId < 0 || QFontDatabase::applicationFontFamilies(fontId).isEmpty()) {
        std::fprintf(stderr, "Cannot load the font %s\n", argv[2]);
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(fontId).first();

    struct WhiteGlyph
    {
        const char *fileName;
        QSize size;
        Glyph glyph;
    };
    const WhiteGlyph glyphs[] = {
        {"bar-chart.png", QSize(512, 512), barChartGlyph},
        {"settings.png", QSize(700, 700), settingsGlyph},
        {"info.png", QSize(35, 35), infoGlyph},
        {"download_icon.png", QSize(700, 700), downloadGlyph},
        {"question_answer.png", QSize(700, 700), questionAnswerGlyph},
        {"security.png", QSize(700, 700), securityGlyph},
        {"update.png", QSize(700, 700), updateGlyph},
        {"diagnostic.png", QSize(553, 572), diagnosticGlyph},
    };

    bool ok = true;
    for (const WhiteGlyph &entry : glyphs)
        ok &= save(glyphImage(entry.size, entry.glyph(), Qt::white), out.filePath(entry.fileName), "PNG");
    ok &= save(starImage(false), out.filePath("star_black.png"), "PNG");
    ok &= save(starImage(true), out.filePath("star_black_fill.png"), "PNG");
    ok &= save(logo(family), out.filePath("logo-quellen.jpg"), "JPG", 92);
    ok &= save(splash(family), out.filePath("splashscreen.png"), "PNG");
    ok &= save(appIcon(256), out.filePath("appicon.png"), "PNG");

    QList<QImage> icoImages;
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256})
        icoImages.append(appIcon(size));
    ok &= writeIcoFile(out.filePath("appicon.ico"), icoImages);
    QList<QImage> icnsImages;
    for (int size : {16, 32, 64, 128, 256, 512})
        icnsImages.append(appIcon(size));
    ok &= writeIcnsFile(out.filePath("appicon.icns"), icnsImages);
    ok &= writeIconResourceScript(out.filePath("appicon.rc"));
    return ok ? 0 : 1;
}
