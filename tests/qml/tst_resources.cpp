#include <QDataStream>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QSettings>
#include <QtTest>

namespace {

enum class Look {
    WhiteOnTransparent,
    BlackOnTransparent,
    Opaque,
};

// Every drawn pixel has the colour `rgb`; some pixels are fully transparent and some fully drawn.
bool isGlyph(const QImage &image, QRgb rgb)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    bool transparent = false;
    bool drawn = false;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            transparent |= alpha == 0;
            drawn |= alpha == 255;
            if (alpha >= 128 &&
                (qAbs(qRed(row[x]) - qRed(rgb)) > 8 || qAbs(qGreen(row[x]) - qGreen(rgb)) > 8 ||
                 qAbs(qBlue(row[x]) - qBlue(rgb)) > 8))
                return false;
        }
    }
    return transparent && drawn;
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString sourceImages = QStringLiteral(CONTENT_SOURCE_DIR "/images/");

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void images_data();
    void images();
    void windowsIcon();
    void macIcon();
    void iconResourceScript();
    void font();
    void controlsConfiguration();
};

void TestResources::images_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Look>("look");

    const QByteArray png = "png";
    QTest::newRow("splash") << "splashscreen.png" << png << QSize(1250, 1668) << Look::Opaque;
    QTest::newRow("icon") << "appicon.png" << png << QSize(256, 256) << Look::Opaque;
    QTest::newRow("logo") << "logo-quellen.jpg" << QByteArray("jpeg") << QSize(540, 212) << Look::Opaque;
    QTest::newRow("bar chart") << "bar-chart.png" << png << QSize(512, 512) << Look::WhiteOnTransparent;
    QTest::newRow("settings") << "settings.png" << png << QSize(700, 700) << Look::WhiteOnTransparent;
    QTest::newRow("info") << "info.png" << png << QSize(35, 35) << Look::WhiteOnTransparent;
    QTest::newRow("download") << "download_icon.png" << png << QSize(700, 700) << Look::WhiteOnTransparent;
    QTest::newRow("question") << "question_answer.png" << png << QSize(700, 700) << Look::WhiteOnTransparent;
    QTest::newRow("security") << "security.png" << png << QSize(700, 700) << Look::WhiteOnTransparent;
    QTest::newRow("update") << "update.png" << png << QSize(700, 700) << Look::WhiteOnTransparent;
    QTest::newRow("diagnostic") << "diagnostic.png" << png << QSize(553, 572) << Look::WhiteOnTransparent;
    QTest::newRow("star") << "star_black.png" << png << QSize(24, 24) << Look::BlackOnTransparent;
    QTest::newRow("filled star") << "star_black_fill.png" << png << QSize(24, 24) << Look::BlackOnTransparent;
}

void TestResources::images()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(Look, look);

    QImageReader reader(":/content/images/" + name);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    switch (look) {
    case Look::WhiteOnTransparent:
        QVERIFY(image.hasAlphaChannel());
        QVERIFY(isGlyph(image, qRgb(255, 255, 255)));
        break;
    case Look::BlackOnTransparent:
        QVERIFY(image.hasAlphaChannel());
        QVERIFY(isGlyph(image, qRgb(0, 0, 0)));
        break;
    case Look::Opaque:
        break;
    }
}

void TestResources::windowsIcon()
{
    const QByteArray bytes = readFile(sourceImages + "appicon.ico");
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 reserved, type, count;
    in >> reserved >> type >> count;
    QCOMPARE(reserved, quint16(0));
    QCOMPARE(type, quint16(1));

    const QList<int> expectedSizes = {16, 24, 32, 48, 64, 96, 128, 256};
    QCOMPARE(int(count), expectedSizes.size());
    for (int size : expectedSizes) {
        quint8 width, height, colours, zero;
        quint16 planes, bitCount;
        quint32 length, offset;
        in >> width >> height >> colours >> zero >> planes >> bitCount >> length >> offset;
        QCOMPARE(width == 0 ? 256 : int(width), size);
        QCOMPARE(height == 0 ? 256 : int(height), size);
        QCOMPARE(bitCount, quint16(32));
        QVERIFY(qint64(offset) + length <= bytes.size());

        const QByteArray entry = bytes.mid(offset, length);
        if (entry.startsWith("\x89PNG")) {
            const QImage image = QImage::fromData(entry, "PNG");
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY(image.hasAlphaChannel());
        } else {
            QDataStream header(entry);
            header.setByteOrder(QDataStream::LittleEndian);
            quint32 headerSize;
            qint32 bitmapWidth, bitmapHeight;
            quint16 bitmapPlanes, bitmapBits;
            header >> headerSize >> bitmapWidth >> bitmapHeight >> bitmapPlanes >> bitmapBits;
            QCOMPARE(headerSize, quint32(40));
            QCOMPARE(bitmapWidth, size);
            QCOMPARE(bitmapHeight, 2 * size);
            QCOMPARE(bitmapBits, quint16(32));
            QCOMPARE(qsizetype(length), qsizetype(40 + size * size * 4 + ((size + 31) / 32) * 4 * size));
        }
    }
}

void TestResources::macIcon()
{
    const QByteArray bytes = readFile(sourceImages + "appicon.icns");
    QVERIFY(bytes.startsWith("icns"));
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::BigEndian);
    in.skipRawData(4);
    quint32 total;
    in >> total;
    QCOMPARE(qsizetype(total), bytes.size());

    const QHash<QByteArray, int> sizeOfType = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},
                                               {"ic07", 128}, {"ic08", 256}, {"ic09", 512}};
    int entries = 0;
    for (qsizetype position = 8; position < bytes.size(); ++entries) {
        const QByteArray entryType = bytes.mid(position, 4);
        QVERIFY2(sizeOfType.contains(entryType), entryType.constData());
        QDataStream length(bytes.mid(position + 4, 4));
        quint32 entryLength;
        length >> entryLength;
        const QImage image = QImage::fromData(bytes.mid(position + 8, entryLength - 8), "PNG");
        QCOMPARE(image.size(), QSize(sizeOfType.value(entryType), sizeOfType.value(entryType)));
        position += entryLength;
    }
    QCOMPARE(entries, sizeOfType.size());
}

void TestResources::iconResourceScript()
{
    const QByteArray script = readFile(sourceImages + "appicon.rc");
    QCOMPARE(script.count('\n'), 1);
    QVERIFY(script.endsWith('\n'));
    const QList<QByteArray> words = script.trimmed().split(' ');
    QCOMPARE(words.first(), QByteArray("IDI_APPICON"));
    QCOMPARE(words.at(1), QByteArray("ICON"));
    QCOMPARE(words.last(), QByteArray("\"appicon.ico\""));
}

void TestResources::font()
{
    const QString resource = QStringLiteral(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    QVERIFY(readFile(resource).startsWith(QByteArray("\x00\x01\x00\x00", 4))); // TrueType
    const int id = QFontDatabase::addApplicationFont(resource);
    QVERIFY(id != -1);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{"DejaVu Sans"});
    QVERIFY(QFile::exists(CONTENT_SOURCE_DIR "/fonts/LICENSE-DejaVu.txt"));
}

void TestResources::controlsConfiguration()
{
    QSettings configuration(MAIN_SOURCE_DIR "/qtquickcontrols2.conf", QSettings::IniFormat);
    QCOMPARE(configuration.childGroups(), (QStringList{"Controls", "Material"}));
    QCOMPARE(configuration.value("Controls/Style").toString(), QStringLiteral("Material"));
    QCOMPARE(configuration.value("Material/Theme").toString(), QStringLiteral("Light"));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
