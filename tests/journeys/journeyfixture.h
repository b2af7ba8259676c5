#pragma once

// What every journey shares: the whole program used through its window as a person would (the
// program's own objects, start file and modules, a real serial port on a pseudo-terminal with
// the simulated device at the real line rate, a real database file, real mouse clicks), the steps
// a person takes in it, and what is read back from the window and the database. Screenshots of
// each step are saved under the build's test output (screenshots/).
#include "programsession.h"
#include "simulatedvelmora.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class Database;
class QQuickItem;
class QQuickWindow;

namespace Journeys {

inline constexpr int deviceTimeoutMs = 20000;
// A download of a few ventilations at 115200 baud, with its erase.
inline constexpr int downloadTimeoutMs = 60000;
// The device box once the device has answered the discovery and its serial number request.
inline const QString serialNumberShown = QStringLiteral("Serial Number: 12345a678");

int countRows(const QString &databasePath, const QString &table);
QQuickItem *listView(QQuickWindow *window);
// The cards of the shown list, in list order, as "device date time".
QStringList shownRows(QQuickWindow *window);
// The text of the result of a download that stored that many ventilations.
QString extractedText(int count);
QString popupText(QObject *popup);
// The folder dialog with that title, while it is shown.
QObject *shownFolderDialog(QQuickWindow *window, const QString &title);
// Chooses the folder in the shown folder dialog and accepts it, as its Open button does.
bool chooseFolder(QQuickWindow *window, const QString &title, const QString &folder);
// A change to the database file as an earlier run of the program leaves it; false when the
// change fails.
bool changeDatabase(const QString &databasePath, const std::function<bool(Database &)> &change);

} // namespace Journeys

// Each journey starts in a new temporary folder with the simulated device not yet plugged in
// (serial number 12345a678, version 1.2.3, the real line rate, an erase that takes a moment) and
// no program running; it ends its own program.
class JourneyFixture : public QObject
{
    Q_OBJECT

public:
    static void initMain();

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    void clickButton(QQuickItem *root, const QString &label);
    void closeMessage(const QString &title);
    // Downloads with the Download button and closes the result.
    void download(int expectedCount);
    QQuickWindow *startProgram();
    // Plugs in the device holding that many ventilations, starts the program and waits until the
    // window shows that line; nullptr when one of these fails.
    QQuickWindow *startWithDevice(int ventilations, const QString &shownLine = Journeys::serialNumberShown);
    bool waitForPopup(const QString &title, int timeoutMs = Journeys::deviceTimeoutMs);
    void shoot(const QString &step);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SimulatedVelmora> device;
    std::unique_ptr<ProgramSession> program;
    QString databasePath;
    QString linkPath;
};
