/*
 * Builds the CSV export of one ventilation record and the path of the file it is written to.
 * getCSVFile writes a column header chosen by patient type, one line of the record's settings, a
 * blank line, a cycle header, and then one line per cycle. Each cycle line shows the time elapsed
 * before that cycle, summed from the earlier cycles' ti, te and tp. The helper functions turn
 * coded fields into text and fall back to "undefined" or "Unknown" for codes outside their tables.
 * computeCsvFilename joins a cleaned device name with the record's date and time, then resolves
 * the result inside the given folder.
 */
#include "csv.h"

#include "localfilename.h"
#include "logtag.h"

#include <QDebug>
#include <QStringList>

namespace {

// The file-name lines pad their tag one column less.
const QString fileNameTag = logTag("computeCsvFilename", 23);

// The two headers differ only in their seventh column, Patient Size or Patient Age, matching
// sizeOrAge in ventilationLine.
const char adultColumns[] = "Firstname;Lastname;Age;Date;Time;Patient Type;Patient Size;Mode;Training;"
                            "FrequencyMode;Leakage alarm;Velmora";
const char childColumns[] = "Firstname;Lastname;Age;Date;Time;Patient Type;Patient Age;Mode;Training;"
                            "FrequencyMode;Leakage alarm;Velmora";
const char cycleColumns[] = "Cycle number;Time (hh:mm:ss:SS);Ti (ms);Te (ms);Tp (ms);Freq (/min);Vi (mL);Vt "
                            "(mL);Leakage (mL);Leakage ratio (%)";
const QString notAvailable = QStringLiteral("Na");
// 24 h in milliseconds; elapsedText writes a time of day only below this value.
constexpr qint32 millisecondsPerDay = 86400000;

QString quoted(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

// The device name as a part of a file name: characters that would lead out of the folder or
// that Windows or Linux refuse in a file name become "_". The file's content keeps the name.
QString fileNamePart(QString deviceName)
{
    static const QString refused = QStringLiteral("/\\<>:\"|?*");
    // A name made only of dots, such as "..", would name the current or parent folder, so every
    // character becomes "_" and ".." gives "__". An empty name skips this and comes back empty.
    if (!deviceName.isEmpty() && deviceName.count(u'.') == deviceName.size())
        return QString(deviceName.size(), u'_');
    for (QChar &c : deviceName) {
        if (refused.contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return deviceName;
}

QString patientTypeText(int patientType)
{
    switch (patientType) {
    case 0:
        return QStringLiteral("adult");
    case 1:
        return QStringLiteral("child");
    default:
        return QStringLiteral("undefined");
    }
}

QString patientSizeText(int patientSize)
{
    switch (patientSize) {
    case 1:
        return QStringLiteral("Small");
    case 2:
        return QStringLiteral("Medium");
    case 3:
        return QStringLiteral("Tall");
    default:
        return QStringLiteral("undefined");
    }
}

QString patientAgeText(int patientAge)
{
    switch (patientAge) {
    case 1:
        return QStringLiteral("1-2y");
    case 2:
        return QStringLiteral("2-3y");
    case 3:
        return QStringLiteral("3-4y");
    case 4:
        return QStringLiteral("5-6y");
    case 5:
        return QStringLiteral("7-9y");
    case 6:
        return QStringLiteral("10-11y");
    default:
        return QStringLiteral("undefined");
    }
}

QString modeText(const Ventilation &ventilation)
{
    // A diagnostic record shows "NA" whatever its reanimationMode is.
    if (ventilation.isDiagnostic)
        return QStringLiteral("NA");
    switch (ventilation.reanimationMode) {
    case 0:
        return QStringLiteral("Continuous");
    case 1:
        // "30:2" is used only for patient type 0; type 1 and any unknown type get "15:2".
        return ventilation.patientType != 0 ? QStringLiteral("15:2") : QStringLiteral("30:2");
    default:
        return QStringLiteral("undefined");
    }
}

QString trainingText(int ventilationMode)
{
    switch (ventilationMode) {
    case 0:
        return QStringLiteral("Monitored");
    case 1:
        return QStringLiteral("Blind");
    default:
        return QStringLiteral("undefined");
    }
}

QString frequencyModeText(int frequencyMode)
{
    switch (frequencyMode) {
    case 0:
        return QStringLiteral("ERC");
    case 1:
        return QStringLiteral("AHA");
    default:
        return QStringLiteral("Unknown");
    }
}

QString ventilationLine(const Ventilation &v)
{
    // Patient type 0 shows a size; any other type, including unknown ones, shows an age.
    const QString sizeOrAge =
        v.patientType != 0 ? patientAgeText(v.patientAge) : patientSizeText(v.patientSize);
    // The first three columns, Firstname, Lastname and Age, are always "undefined".
    return QStringList{QStringLiteral("undefined"),
                       QStringLiteral("undefined"),
                       QStringLiteral("undefined"),
                       v.date.toString(QStringLiteral("dd/MM/yy")),
                       v.time.toString(QStringLiteral("hh:mm:ss")),
                       patientTypeText(v.patientType),
                       sizeOrAge,
                       modeText(v),
                       trainingText(v.ventilationMode),
                       frequencyModeText(v.frequencyMode),
                       v.leakageAlarm ? QStringLiteral("ON") : QStringLiteral("OFF"),
                       v.deviceName}
        .join(u';');
}

// Time since the start of the ventilation as hh:mm:ss: and hundredths. A sum of 24 h or more,
// or one that went negative, has no time of day: only the hundredths are written then.
QString elapsedText(qint32 elapsed)
{
    QString text;
    if (elapsed >= 0 && elapsed < millisecondsPerDay)
        text = QTime::fromMSecsSinceStartOfDay(elapsed / 10 * 10).toString(QStringLiteral("hh:mm:ss:"));
    // Example: 3723456 ms gives "01:02:03:" and 45 hundredths, so the result is "01:02:03:45". For
    // -250, no time is written; (-250 + 1000) % 1000 / 10 = 75 gives "75".
    const int hundredths = (elapsed % 1000 + 1000) % 1000 / 10;
    return text + QString::number(hundredths).rightJustified(2, u'0');
}

QString cycleLine(int number, qint32 elapsed, const Cycle &c)
{
    QString ti, te, tp, vt, leakage, ratio;
    // A ti below 3000 counts as a measured cycle. Leakage is vi − vt, and the ratio is an integer
    // that truncates: vi 500 and vt 450 give 50 and 10. A vi of 0 gives "Na" instead of a division
    // by zero.
    if (c.ti < 3000) {
        const qint32 leaked = qint32(c.vi) - qint32(c.vt);
        ti = QString::number(qint32(c.ti));
        te = QString::number(qint32(c.te));
        tp = QString::number(c.tp);
        vt = QString::number(qint32(c.vt));
        leakage = QString::number(leaked);
        ratio = c.vi == 0 ? notAvailable : QString::number(leaked * 100 / qint32(c.vi));
    } else if (c.alarmHighBit) {
        ti = te = tp = vt = leakage = ratio = notAvailable;
    } else {
        ti = te = tp = notAvailable;
        vt = QStringLiteral("0");
        leakage = QString::number(qint32(c.vi));
        ratio = QStringLiteral("100");
    }
    // Frequencies above 60 are shown as "Na".
    const QString frequency = c.frequency > 60 ? notAvailable : QString::number(qint32(c.frequency));
    return QStringList{QString::number(number),
                       elapsedText(elapsed),
                       ti,
                       te,
                       tp,
                       frequency,
                       QString::number(qint32(c.vi)),
                       vt,
                       leakage,
                       ratio}
        .join(u';');
}

} // namespace

// The name has the form <device>_yyMMdd_hhmmss.csv. An invalid date or time converts to empty
// text, which leaves an empty part between the underscores. The folder path and the result are
// both logged.
QString computeCsvFilename(QString folderUrl, Ventilation ventilation)
{
    qDebug().noquote() << fileNameTag + QStringLiteral("path : ") << quoted(localFolder(folderUrl));
    const QString fileName = fileNamePart(ventilation.deviceName) + u'_' +
                             ventilation.date.toString(QStringLiteral("yyMMdd")) + u'_' +
                             ventilation.time.toString(QStringLiteral("hhmmss")) + QStringLiteral(".csv");
    const QString result = computelocalFilename(folderUrl, fileName);
    qDebug().noquote() << fileNameTag + QStringLiteral("filename : ") << quoted(result);
    return result;
}

bool getCSVFile(Ventilation ventilation, QTextStream &stream)
{
    // The header is chosen by the same patient type rule as sizeOrAge, so the seventh column
    // matches its header.
    stream << (ventilation.patientType != 0 ? childColumns : adultColumns) << '\n';
    stream << ventilationLine(ventilation) << "\n\n";
    stream << cycleColumns << '\n';
    quint32 elapsed = 0; // wraps like the signed 32-bit sum it stands for
    for (qsizetype k = 0; k < ventilation.cycles.size(); ++k) {
        const Cycle &c = ventilation.cycles[k];
        // Each line shows the sum of the cycles before it: the first shows 0, and with cycle
        // totals of 1000 and 1200 the next two lines show 1000 and 2200.
        stream << cycleLine(int(k + 1), qint32(elapsed), c) << '\n';
        // The sum is added only after the line is written, so a cycle's own duration never counts
        // toward its own time.
        elapsed += c.tp + c.te + c.ti;
    }
    return true;
}
