// Arbitrary dumps through the parser, the derived values and the CSV writer. The parser's
// results and log lines must be those of the text rules (tests/records/textreference).
#include "csv.h"
#include "hexParser.h"
#include "recordtext.h"
#include "textreference.h"
#include "ventilation.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <cstdlib>

namespace {

QStringList *capturedLines = nullptr;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && capturedLines)
        capturedLines->append(message);
}

void enableDebug(QLoggingCategory *category)
{
    category->setEnabled(QtDebugMsg, qstrcmp(category->categoryName(), "default") == 0);
}

QStringList takeLines()
{
    return std::exchange(*capturedLines, {});
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QStringList lines;
    capturedLines = &lines;
    QLoggingCategory::installFilter(&enableDebug);
    qInstallMessageHandler(&collect);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray dump(reinterpret_cast<const char *>(data), qsizetype(size));

    QList<QByteArray> bodies = hexSplitEeprom(dump);
    const QStringList splitLines = takeLines();
    require(bodies == textreference::splitEeprom(dump));
    require(splitLines == takeLines());

    bodies.append(dump); // the whole input read as one body too
    for (const QByteArray &body : bodies) {
        Ventilation ventilation = hexVentilationParser(body);
        const QStringList parseLines = takeLines();
        require(describe(ventilation) == describe(textreference::ventilationParser(body)));
        require(parseLines == takeLines());

        computeDerivedValues(ventilation);
        ventilation.deviceName = QString::fromLatin1(body.left(12));
        QString text;
        QTextStream stream(&text);
        require(getCSVFile(ventilation, stream));
        require(!computeCsvFilename(QStringLiteral("file:///tmp/exports"), ventilation).isEmpty());
        takeLines();
    }
    return 0;
}
