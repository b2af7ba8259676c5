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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Points at the static list set up in LLVMFuzzerInitialize; it stays null until then, so collect
// drops any message that arrives earlier.
QStringList *capturedLines = nullptr;

// This handler replaces Qt's default one, so only debug messages are kept and every other message
// type is dropped rather than printed.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg && capturedLines)
        capturedLines->append(message);
}

// Debug output is switched on only for the "default" category, which plain qDebug() writes to, so
// debug lines from every other category stay out of the captured list.
void enableDebug(QLoggingCategory *category)
{
    category->setEnabled(QtDebugMsg, qstrcmp(category->categoryName(), "default") == 0);
}

// Hands back the lines captured since the last call and leaves the list empty, so each comparison
// below starts from nothing; LLVMFuzzerInitialize must have run first.
QStringList takeLines()
{
    return std::exchange(*capturedLines, {});
}

// Uses std::abort rather than assert, so the check also holds in builds without asserts and the
// fuzzer records a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameCycle(const Cycle &a, const Cycle &b)
{
    return a.systemTime == b.systemTime && a.ti == b.ti && a.te == b.te && a.tp == b.tp && a.vi == b.vi &&
           a.ve == b.ve && a.vt == b.vt && a.alarms == b.alarms && a.frequency == b.frequency &&
           a.pairPosition == b.pairPosition && a.alarmHighBit == b.alarmHighBit;
}

// Every field compared as describe() shows it, without building the texts.
bool sameVentilation(const Ventilation &a, const Ventilation &b)
{
    // Besides comparing the date and time values, it also requires both records to agree on
    // whether the date is valid and null and whether the time is valid.
    return a.version == b.version && a.systemTime == b.systemTime && a.date == b.date &&
           a.date.isValid() == b.date.isValid() && a.date.isNull() == b.date.isNull() && a.time == b.time &&
           a.time.isValid() == b.time.isValid() && a.reanimationMode == b.reanimationMode &&
           a.ventilationMode == b.ventilationMode && a.leakageAlarm == b.leakageAlarm &&
           a.frequencyMode == b.frequencyMode && a.patientType == b.patientType &&
           a.patientSize == b.patientSize && a.patientAge == b.patientAge &&
           a.isDiagnostic == b.isDiagnostic && a.favorite == b.favorite && a.meanVolume == b.meanVolume &&
           a.meanFrequency == b.meanFrequency && a.deviceName == b.deviceName && a.id == b.id &&
           std::equal(a.cycles.cbegin(), a.cycles.cend(), b.cycles.cbegin(), b.cycles.cend(), &sameCycle);
}

// Both records, field by field, on standard error before the abort.
void requireSame(const Ventilation &parsed, const Ventilation &reference)
{
    if (sameVentilation(parsed, reference))
        return;
    // The describe() texts are built only here, on a mismatch, so that matching inputs cost no
    // text building.
    std::fprintf(stderr, "parsed:\n%s\nreference:\n%s\n", qPrintable(describe(parsed)),
                 qPrintable(describe(reference)));
    std::abort();
}

} // namespace

// Runs once before any input. It routes every default-category debug line into the static list
// that takeLines reads.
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

    // The lines of hexSplitEeprom are taken before the reference runs, so the second takeLines
    // holds only the reference's lines and the two lists can be compared.
    QList<QByteArray> bodies = hexSplitEeprom(dump);
    const QStringList splitLines = takeLines();
    require(bodies == textreference::splitEeprom(dump));
    require(splitLines == takeLines());

    bodies.append(dump); // the whole input read as one body too
    for (const QByteArray &body : bodies) {
        Ventilation ventilation = hexVentilationParser(body);
        const QStringList parseLines = takeLines();
        // The parser's lines were already taken, so the takeLines that follows sees only the lines
        // logged by the reference parser.
        requireSame(ventilation, textreference::ventilationParser(body));
        require(parseLines == takeLines());

        computeDerivedValues(ventilation);
        // The first 12 input bytes are read as Latin-1, so any byte value, including separators
        // and control characters, reaches fileNamePart through computeCsvFilename.
        ventilation.deviceName = QString::fromLatin1(body.left(12));
        QString text;
        QTextStream stream(&text);
        require(getCSVFile(ventilation, stream));
        require(!computeCsvFilename(QStringLiteral("file:///tmp/exports"), ventilation).isEmpty());
        // Discards the lines logged by computeCsvFilename, so the next body starts with an empty
        // list.
        takeLines();
    }
    return 0;
}
