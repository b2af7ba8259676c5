/*
 * Encodes a list of square images as a Windows .ico or macOS .icns byte layout and writes it to
 * disk. For .ico, each image becomes an entry blob (PNG at 256 px, a bitmap otherwise), and a
 * little-endian directory with one 16-byte record per blob goes ahead of the blobs. For .icns,
 * each image becomes a typed, length-prefixed PNG chunk inside a big-endian container. Both
 * writers check every image before writing and return false on a bad size or a failed write.
 */
#include "iconfiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

namespace {

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32-bit device-independent bitmap as an icon entry: header, colour
// rows bottom-up in BGRA, then the 1-bit transparency mask.
QByteArray icoBitmapBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    // Each mask row is padded to a multiple of 4 bytes: a 48 px row needs 6 bytes of bits but
    // takes (48+31)/32*4 = 8.
    const int maskStride = ((width + 31) / 32) * 4;

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The header height is doubled because it covers the colour rows and the mask rows together;
    // the image-size field likewise sums both parts.
    out << quint32(40) << qint32(width) << qint32(height * 2) << quint16(1) << quint16(32) << quint32(0)
        << quint32(width * height * 4 + maskStride * height) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QByteArray maskRow(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            // A mask bit is set only for fully transparent pixels, most significant bit first
            // within each byte.
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        out.writeRawData(maskRow.constData(), maskRow.size());
    }
    return bytes;
}

const char *icnsType(int size)
{
    switch (size) {
    case 16:
        return "icp4";
    case 32:
        return "icp5";
    case 64:
        return "icp6";
    case 128:
        return "ic07";
    case 256:
        return "ic08";
    case 512:
        return "ic09";
    default:
        return nullptr;
    }
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

bool writeIcoFile(const QString &fileName, const QList<QImage> &images)
{
    QList<QByteArray> entries;
    for (const QImage &image : images) {
        // A non-square or oversized image makes the call fail before the file is opened.
        if (image.width() != image.height() || image.width() > 256)
            return false;
        entries.append(image.width() == 256 ? pngBytes(image) : icoBitmapBytes(image));
    }

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // The first blob starts after the 6-byte header and all directory records: with 3 images, at 6
    // + 48 = 54.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const int size = images.at(i).width();
        // A size byte of 0 stands for 256 px, which one byte cannot hold.
        out << quint8(size == 256 ? 0 : size) << quint8(size == 256 ? 0 : size) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(entries.at(i).size()) << offset;
        offset += entries.at(i).size();
    }
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), entry.size());
    return writeFile(fileName, bytes);
}

bool writeIcnsFile(const QString &fileName, const QList<QImage> &images)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    for (const QImage &image : images) {
        const char *type = icnsType(image.width());
        // A size without a type code, such as 48, makes the whole call fail.
        if (!type || image.width() != image.height())
            return false;
        const QByteArray png = pngBytes(image);
        out.writeRawData(type, 4);
        // Chunk and file lengths both count their own 8-byte type-and-length prefix.
        out << quint32(8 + png.size());
        out.writeRawData(png.constData(), png.size());
    }

    QByteArray bytes;
    QDataStream file(&bytes, QIODevice::WriteOnly);
    file.setByteOrder(QDataStream::BigEndian);
    file.writeRawData("icns", 4);
    file << quint32(8 + body.size());
    file.writeRawData(body.constData(), body.size());
    return writeFile(fileName, bytes);
}
