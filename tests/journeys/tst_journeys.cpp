// The whole program used through its window as a person would: the program's own objects, start
// file and modules, a real serial port on a pseudo-terminal with the simulated device at the real
// line rate, a real database file, real mouse clicks. Screenshots of each step are saved under
// the build's test output (screenshots/).
#include "database.h"
#include "databaseholder.h"
#include "demomemory.h"
#include "packagefolder.h"
#include "programsession.h"
#include "simulatedvelmora.h"
#include "startupenvironment.h"
#include "storedventilations.h"
#include "talvik.h"
#include "windowdriver.h"
#include "wirecodes.h"

#include <QGuiApplication>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace WindowDriver;

namespace {

constexpr int deviceTimeoutMs = 20000;
// A download of a few ventilations at 115200 baud, with its erase.
constexpr int downloadTimeoutMs = 60000;
// The device box once the device has answered the discovery and its serial number request.
const QString serialNumberShown = QStringLiteral("Serial Number: 12345a678");

int countRows(const QString &databasePath, const QString &table)
{
    int count = -1;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase("QSQLITE", "journey-check");
        check.setDatabaseName(databasePath);
        if (check.open()) {
            QSqlQuery query(check);
            if (query.exec("SELECT COUNT(*) FROM " + table) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("journey-check");
    return count;
}

QQuickItem *listView(QQuickWindow *window)
{
    return findVisible(window->contentItem(),
                       [](QQuickItem *item) { return item->inherits("QQuickListView"); });
}

// The cards of the shown list, in list order, as "device date time".
QStringList shownRows(QQuickWindow *window)
{
    QStringList rows;
    QQuickItem *view = listView(window);
    if (!view)
        return rows;
    const int count = view->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *card = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card), Q_ARG(int, i));
        if (!card) {
            // Rows beyond the page are not created: ask the model.
            rows.append(QString());
            continue;
        }
        rows.append(card->property("deviceName").toString() + ' ' +
                    card->property("ventilationDate").toString() + ' ' +
                    card->property("ventilationTime").toString());
    }
    return rows;
}

// The text of the result of a download that stored that many ventilations.
QString extractedText(int count)
{
    return QString("Number of ventilations extracted : %1.<br><b>You can now unplug the device.</b>")
        .arg(count);
}

QString popupText(QObject *popup)
{
    return popup ? popup->property("text").toString() : QString();
}

// Key presses for each character, as a person types.
void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

// The folder dialog with that title, while it is shown.
QObject *shownFolderDialog(QQuickWindow *window, const QString &title)
{
    const QList<QObject *> objects = window->findChildren<QObject *>();
    for (QObject *object : objects) {
        if (object->inherits("QQuickFolderDialog") && object->property("title").toString() == title &&
            object->property("visible").toBool())
            return object;
    }
    return nullptr;
}

// Chooses the folder in the shown folder dialog and accepts it, as its Open button does.
bool chooseFolder(QQuickWindow *window, const QString &title, const QString &folder)
{
    if (!QTest::qWaitFor([&] { return shownFolderDialog(window, title) != nullptr; }, 10000))
        return false;
    QObject *dialog = shownFolderDialog(window, title);
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    return QMetaObject::invokeMethod(dialog, "accept");
}

// The toolkit's list of folders in the shown folder dialog: the folder it shows chosen.
QString folderShownChosen(QQuickWindow *window)
{
    QQuickItem *list = findVisible(window->contentItem(), [](QQuickItem *item) {
        return item->objectName() == QLatin1String("folderDialogListView");
    });
    QQuickItem *current = list ? list->property("currentItem").value<QQuickItem *>() : nullptr;
    return current ? current->property("fileUrl").toUrl().toLocalFile() : QString();
}

// Waits until the shown folder dialog shows that folder chosen, in its list and as its choice.
bool waitForChosenFolder(QQuickWindow *window, const QString &title, const QString &folder)
{
    return QTest::qWaitFor(
        [&] {
            QObject *dialog = shownFolderDialog(window, title);
            return dialog && dialog->property("selectedFolder").toUrl() == QUrl::fromLocalFile(folder) &&
                   folderShownChosen(window) == folder;
        },
        10000);
}

// A change to the database file as an earlier run of the program leaves it; false when the
// change fails.
bool changeDatabase(const QString &databasePath, const std::function<bool(Database &)> &change)
{
    bool changed = false;
    {
        Database database;
        database.init(databasePath);
        changed = change(database);
        database.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return changed;
}

// The last export folder as an earlier run leaves it in the database.
void storeExportFolder(const QString &databasePath, const QString &folder)
{
    QVERIFY(changeDatabase(databasePath, [&](Database &database) {
        return database.setExportPath(QUrl::fromLocalFile(folder).toString());
    }));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The star button of a card.
QQuickItem *starOf(QQuickItem *card)
{
    return card ? findVisible(card, [](QQuickItem *item) { return item->inherits("QQuickRoundButton"); })
                : nullptr;
}

QStringList csvFiles(const QString &folder)
{
    return QDir(folder).entryList({"*.csv"}, QDir::Files);
}

// The auto-extract setting as an earlier run leaves it in the database.
void storeAutoExtract(const QString &databasePath)
{
    QVERIFY(changeDatabase(databasePath, [](Database &database) { return database.setAutoExtract(true); }));
}

// A database file that takes `accepted` ventilation records and refuses every one after them,
// as a full disk would.
void refuseRecordsAfter(const QString &databasePath, int accepted)
{
    QVERIFY(changeDatabase(databasePath, [accepted](Database &) {
        QSqlQuery trigger;
        return trigger.exec(
            QString("CREATE TRIGGER refuse BEFORE INSERT ON ventilations WHEN (SELECT "
                    "count(*) FROM ventilations) >= %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                .arg(accepted));
    }));
}

// What the open popups show, each as the texts a person reads in it.
QList<QStringList> shownPopupTexts(QQuickWindow *window)
{
    QList<QStringList> shown;
    for (QObject *popup : openPopups(window))
        shown.append(visibleTexts(popupItem(popup)));
    return shown;
}

} // namespace

class TestJourneys : public QObject
{
    Q_OBJECT

public:
    static void initMain() { setStartupEnvironment(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartThenPlugIn();
    void downloadWithTheDownloadButton();
    void autoExtractOnPlugIn();
    void browseTheList();
    void exportIntoAChosenFolder();
    void exportByOpenIntoTheFolderShown();
    void downloadClickedWhilePending();
    void staleAnswerAtStart();
    void unplugDuringADownload();
    void refusedDownload();
    void eraseConfirmedLate();
    void eraseRefusedThenDownloadedAgain();
    void downloadNotStored();
    void resultLeftOpenWhileTheNextEnds();
    void deleteWithConfirmation();
    void exportWhileTheDatabaseIsHeld();
    void refusedStarAndDelete();
    void damagedDatabaseAtStart_data();
    void damagedDatabaseAtStart();
    void firmwareUpdateFromAFolder();
    void deviceModeSwitch();
    void closingTheWindowEndsTheProgram();

private:
    void clickButton(QQuickItem *root, const QString &label);
    void closeMessage(const QString &title);
    void download(int expectedCount);
    QQuickItem *card(int row);
    void checkRow(int row);
    void choose(const QString &comboName, const QString &entry);
    void plugInDevice(int ventilations);
    QQuickWindow *startProgram();
    QQuickWindow *startWithDevice(int ventilations, const QString &shownLine = serialNumberShown);
    void refuseFirstRequest(int code);
    bool waitForPopup(const QString &title, int timeoutMs = deviceTimeoutMs);
    void shoot(const QString &step);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<SimulatedVelmora> device;
    std::unique_ptr<ProgramSession> program;
    QString databasePath;
    QString linkPath;
};

void TestJourneys::initTestCase()
{
    setScalingEnvironment();
    // Each journey ends its own program; the test process goes on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void TestJourneys::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    databasePath = folder->filePath("brindock.db");
    linkPath = folder->filePath("velmora-tty");
    device = std::make_unique<SimulatedVelmora>();
    device->setLineRate(SimulatedVelmora::lineRate115200);
    device->setSerialNumber("12345a678");
    device->setVersion("1.2.3");
    // The erase takes a moment, as on the device: the progress dialog stays until it is done.
    device->setEraseAnswer(true, 1500);
}

void TestJourneys::cleanup()
{
    program.reset();
    device.reset();
    folder.reset();
}

void TestJourneys::plugInDevice(int ventilations)
{
    device->setMemory(makeDemoMemory(ventilations));
    QVERIFY2(device->start(linkPath), qPrintable(device->errorString()));
}

QQuickWindow *TestJourneys::startProgram()
{
    program.reset();
    program = std::make_unique<ProgramSession>(linkPath, databasePath);
    // The first start's journey shows the splash its whole time; the others go on at once.
    if (!program->isLoaded() || !program->shortenSplash(1))
        return nullptr;
    return program->waitForMainWindow();
}

// The device refuses the first request with that command code, and its retry.
void TestJourneys::refuseFirstRequest(int refusedCode)
{
    connect(device.get(), &SimulatedVelmora::commandReceived, this, [this, refusedCode](int code) {
        if (code == refusedCode && device->frameCount(code) == 1)
            device->injectFault(SimulatedFault::Refusal, 2);
    });
}

// Plugs in the device holding that many ventilations, starts the program and waits until the
// window shows that line; nullptr when one of these fails.
QQuickWindow *TestJourneys::startWithDevice(int ventilations, const QString &shownLine)
{
    device->setMemory(makeDemoMemory(ventilations));
    if (!device->start(linkPath)) {
        qWarning("device not started: %s", qPrintable(device->errorString()));
        return nullptr;
    }
    QQuickWindow *window = startProgram();
    if (!window) {
        qWarning("no main window");
        return nullptr;
    }
    if (!QTest::qWaitFor([&] { return text(window->contentItem(), shownLine) != nullptr; },
                         deviceTimeoutMs)) {
        qWarning("not shown: %s", qPrintable(shownLine));
        return nullptr;
    }
    return window;
}

bool TestJourneys::waitForPopup(const QString &title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return openPopup(program->mainWindow(), title) != nullptr; }, timeoutMs);
}

void TestJourneys::clickButton(QQuickItem *root, const QString &label)
{
    QQuickItem *target = button(root, label);
    QVERIFY2(target, qPrintable("no button " + label));
    QVERIFY2(target->isEnabled(), qPrintable("disabled: " + label));
    click(target);
}

void TestJourneys::closeMessage(const QString &title)
{
    QObject *popup = openPopup(program->mainWindow(), title);
    QVERIFY2(popup, qPrintable(title));
    clickButton(popupItem(popup), "OK");
    // A person waits until every dialog is gone: a modal one that is still closing takes the clicks.
    QTRY_VERIFY_WITH_TIMEOUT(openPopups(program->mainWindow()).isEmpty(), deviceTimeoutMs);
}

// Downloads with the Download button and closes the result.
void TestJourneys::download(int expectedCount)
{
    clickButton(program->mainWindow()->contentItem(), "Download");
    const QString title =
        expectedCount > 0 ? "Ventilations extracted successfully" : "No ventilation extracted";
    QVERIFY(waitForPopup(title, downloadTimeoutMs));
    if (expectedCount > 0)
        QCOMPARE(popupText(openPopup(program->mainWindow(), title)), extractedText(expectedCount));
    closeMessage(title);
}

// The card the view shows for a row of its model. After a rebuild the view makes its new cards
// in a later pass and holds the old ones until then: wait for the card of the row now there;
// nullptr when it does not come.
QQuickItem *TestJourneys::card(int row)
{
    QQuickItem *view = listView(program->mainWindow());
    if (!view)
        return nullptr;
    QObject *model = view->property("model").value<QObject *>();
    QQuickItem *item = nullptr;
    const bool made = QTest::qWaitFor(
        [&] {
            QJSValue entry;
            if (!model ||
                !QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, entry), Q_ARG(int, row)))
                return false;
            item = nullptr;
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
            return item && item->property("ventilationId").toInt() == entry.property("ventilationId").toInt();
        },
        deviceTimeoutMs);
    return made ? item : nullptr;
}

// Clicks the selection box of a shown row.
void TestJourneys::checkRow(int row)
{
    QQuickItem *shown = card(row);
    QVERIFY2(shown, qPrintable(QString("no card %1").arg(row)));
    QTRY_COMPARE(shown->y(), row * 60.0);
    QQuickItem *box = findVisible(shown, [](QQuickItem *item) { return item->inherits("QQuickCheckBox"); });
    QVERIFY(box);
    click(box);
}

// Opens a combo box of the filters and clicks one of its entries.
void TestJourneys::choose(const QString &comboName, const QString &entry)
{
    auto *combo = program->mainWindow()->findChild<QQuickItem *>(comboName);
    QVERIFY2(combo, qPrintable(comboName));
    click(combo);
    QObject *popup = combo->property("popup").value<QObject *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem *choice = nullptr;
    QTRY_VERIFY((choice = button(popupItem(popup), entry)) != nullptr);
    click(choice);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QTRY_COMPARE(combo->property("currentText").toString(), entry);
}

void TestJourneys::shoot(const QString &step)
{
    // The picture shows dialogs once they have finished opening or closing.
    QVERIFY2(QTest::qWaitFor([&] {
                 const QList<QObject *> popups = openPopups(program->mainWindow());
                 return std::all_of(popups.begin(), popups.end(),
                                    [](QObject *popup) { return popup->property("opened").toBool(); });
             }),
             qPrintable("dialogs still opening or closing at " + step));
    const QString file =
        screenshot(program->mainWindow(), QString::fromLatin1(QTest::currentTestFunction()) + '-' + step);
    QVERIFY2(!file.isEmpty(), qPrintable(step));
}

// A new machine: splash, main window, "Status: Pending"; the device is plugged in: connected,
// with its serial number and version.
void TestJourneys::firstStartThenPlugIn()
{
    device->setLineRate(SimulatedVelmora::lineRate115200);
    program = std::make_unique<ProgramSession>(linkPath, databasePath);
    QVERIFY(program->isLoaded());
    QVERIFY(program->splashShown());
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QCOMPARE(program->engine().importPathList().value(0), QStringLiteral("qrc:/"));
    QQuickWindow *window = program->waitForMainWindow();
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Velmora Quorix"));
    QVERIFY(text(window->contentItem(), "Status: Pending"));
    QVERIFY(text(window->contentItem(), "Serial Number: None"));
    QVERIFY(text(window->contentItem(), "Version: None"));
    shoot("pending");

    plugInDevice(0);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Connected"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Serial Number: 12345a678"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Version: 1.2.3"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!device->clockBytes().isEmpty(), deviceTimeoutMs);
    shoot("connected");
}

// Download: progress, result with the count, the rows newest first, the device erased; a second
// download finds nothing; two quick clicks store each ventilation once.
void TestJourneys::downloadWithTheDownloadButton()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);

    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    QQuickItem *download = button(window->contentItem(), "Download");
    QVERIFY(download);
    click(download);
    QVERIFY(waitForPopup("Dowloading ventilations in progress ...", downloadTimeoutMs));
    shoot("progress");
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QObject *result = openPopup(window, "Ventilations extracted successfully");
    QCOMPARE(popupText(result), extractedText(3));
    QTRY_VERIFY(!openPopup(window, "Dowloading ventilations in progress ..."));
    QCOMPARE(erased.size(), 1);
    QVERIFY(device->memory().isEmpty() || device->memory() == QByteArray(device->memory().size(), '\xff'));
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    shoot("result");

    const QStringList rows = shownRows(window);
    QCOMPARE(rows.size(), 3);
    QList<QDateTime> starts;
    for (const QString &row : rows) {
        const QStringList parts = row.split(' ');
        QCOMPARE(parts.value(0), QStringLiteral("12345a678"));
        starts.append(QDateTime::fromString(parts.value(1) + ' ' + parts.value(2), "dd/MM/yy hh:mm"));
        QVERIFY2(starts.last().isValid(), qPrintable(row));
    }
    QVERIFY(std::is_sorted(starts.rbegin(), starts.rend()));

    QQuickItem *ok = button(popupItem(result), "OK");
    QVERIFY(ok);
    click(ok);
    QTRY_VERIFY(!openPopup(window, "Ventilations extracted successfully"));

    // Nothing left on the device.
    click(button(window->contentItem(), "Download"));
    QVERIFY(waitForPopup("No ventilation extracted", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "No ventilation extracted")),
             QStringLiteral(
                 "No ventilation is available on the device.<br><b>You can now unplug the device.</b>"));
    shoot("nothing-left");
    click(button(popupItem(openPopup(window, "No ventilation extracted")), "OK"));
    QTRY_VERIFY(!openPopup(window, "No ventilation extracted"));

    // Two quick clicks on new records.
    device->setMemory(makeDemoMemory(2, 3));
    QSignalSpy extractions(device.get(), &SimulatedVelmora::extractionFinished);
    click(button(window->contentItem(), "Download"));
    click(button(window->contentItem(), "Download"));
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(2));
    QCOMPARE(extractions.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 5);
    QCOMPARE(countRows(databasePath, "eeproms"), 2);
}

// Auto-extract switched on in the settings; the device unplugged and plugged in again with new
// records: the download starts by itself.
void TestJourneys::autoExtractOnPlugIn()
{
    QQuickWindow *window = startWithDevice(0, "Status: Connected");
    QVERIFY(window);

    clickButton(window->contentItem(), "Settings");
    QQuickItem *autoExtract = button(window->contentItem(), "Auto extract ventilations at connexion");
    QVERIFY(autoExtract);
    QVERIFY(!autoExtract->property("checked").toBool());
    click(autoExtract);
    QTRY_VERIFY(autoExtract->property("checked").toBool());
    shoot("switch-on");

    QSignalSpy extractions(device.get(), &SimulatedVelmora::extractionFinished);
    device->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    device->setMemory(makeDemoMemory(4));
    QVERIFY(device->plugIn());
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(4));
    QCOMPARE(extractions.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 4);
    shoot("extracted");
}

// The list: filters by date and device, "Only favorites", pages forward and back, select all
// across pages, a star that survives a restart of the program.
void TestJourneys::browseTheList()
{
    QQuickWindow *window = startWithDevice(10);
    QVERIFY(window);
    download(10);
    // A second device with three more.
    device->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    device->setSerialNumber("98765b432");
    device->setMemory(makeDemoMemory(3));
    QVERIFY(device->plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Serial Number: 98765b432"), deviceTimeoutMs);
    download(3);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 13);
    shoot("page-1");

    // Pages: 8 rows a page.
    auto *tools = window->findChild<QObject *>("ventilationsTools");
    QVERIFY(tools);
    QCOMPARE(tools->property("numberOfPage").toInt(), 2);
    click(window->findChild<QQuickItem *>("button2"));
    QTRY_COMPARE(listView(window)->property("contentY").toReal(), 8 * 60.0);
    QVERIFY(window->findChild<QObject *>("button2")->property("selected").toBool());
    shoot("page-2");
    click(window->findChild<QQuickItem *>("buttonBegining1"));
    QTRY_COMPARE(listView(window)->property("contentY").toReal(), 0.0);
    QVERIFY(window->findChild<QObject *>("button1")->property("selected").toBool());

    // Select all takes every page.
    click(window->findChild<QQuickItem *>("selectAllBox"));
    QTRY_COMPARE(program->controller().getVentilationNumberSelected(), 13);
    click(window->findChild<QQuickItem *>("buttonEnd"));
    QTRY_COMPARE(listView(window)->property("contentY").toReal(), 8 * 60.0);
    QQuickItem *last = card(12);
    QVERIFY(last);
    QVERIFY(last->property("ventilationIsSelected").toBool());

    // Filters: one device, then one date of it.
    choose("comboBoxDeviceFilter", "98765b432");
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    QCOMPARE(program->controller().getVentilationNumberSelected(), 0);
    QCOMPARE(tools->property("numberOfPage").toInt(), 1);
    QQuickItem *first = card(0);
    QVERIFY(first);
    const QString date = first->property("ventilationDate").toString();
    choose("comboBoxDateFilter", date);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 1);
    QVERIFY((first = card(0)));
    QCOMPARE(first->property("deviceName").toString(), QStringLiteral("98765b432"));
    shoot("filtered");
    choose("comboBoxDeviceFilter", "All");
    choose("comboBoxDateFilter", "All");
    QTRY_COMPARE(listView(window)->property("count").toInt(), 13);

    // A star, then only favourites.
    // The rows are laid out again after each rebuild and the view returns to the first page: a
    // person clicks once they have settled.
    QTRY_COMPARE(listView(window)->property("contentY").toReal(), 0.0);
    QQuickItem *second = nullptr;
    QTRY_VERIFY((second = card(1)) && second->y() == 60.0 && second->isVisible());
    const int starredId = second->property("ventilationId").toInt();
    QQuickItem *star =
        findVisible(second, [](QQuickItem *item) { return item->inherits("QQuickRoundButton"); });
    QVERIFY(star);
    click(star);
    QTRY_VERIFY((second = card(1)) && second->property("ventilationIsFavorite").toBool());
    QCOMPARE(second->property("ventilationId").toInt(), starredId);
    QVERIFY((first = card(0)));
    QVERIFY(!first->property("ventilationIsFavorite").toBool());
    QQuickItem *favourites = button(window->contentItem(), "Only favorites");
    QVERIFY(favourites);
    click(favourites);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 1);
    // The view makes its new cards after the rebuild; until then it still holds the old ones.
    QTRY_VERIFY((first = card(0)) && first->property("ventilationId").toInt() == starredId);
    shoot("favourites");

    // The star is stored: a new run of the program shows it.
    program.reset();
    window = startProgram();
    QVERIFY(window);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 13);
    bool starShown = false;
    for (int row = 0; row < 8; ++row) {
        QQuickItem *shown = card(row);
        QVERIFY2(shown, qPrintable(QString("no card %1").arg(row)));
        if (shown->property("ventilationId").toInt() == starredId)
            starShown = shown->property("ventilationIsFavorite").toBool();
        else
            QVERIFY(!shown->property("ventilationIsFavorite").toBool());
    }
    QVERIFY(starShown);
    shoot("after-restart");
}

// Export of the selected rows into a folder chosen in the folder dialog; the next export opens
// there; a folder that disappeared is named in the failure, and the selection is kept.
void TestJourneys::exportIntoAChosenFolder()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    download(3);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);

    clickButton(window->contentItem(), "Export");
    QVERIFY(waitForPopup("No ventilation selected"));
    QCOMPARE(popupText(openPopup(window, "No ventilation selected")),
             QStringLiteral("Please select at least one ventilation to export"));
    closeMessage("No ventilation selected");

    checkRow(0);
    checkRow(2);
    QTRY_COMPARE(program->controller().getVentilationNumberSelected(), 2);
    const QString exportFolder = folder->filePath("exports");
    QVERIFY(QDir().mkpath(exportFolder));
    clickButton(window->contentItem(), "Export");
    QVERIFY(chooseFolder(window, "Select the file to export to", exportFolder));
    QVERIFY(waitForPopup("Ventilations extracted"));
    const QString folderUrl = QUrl::fromLocalFile(exportFolder).toString();
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted")),
             "Ventilations are saved in " + folderUrl);
    shoot("exported");
    const QStringList files = QDir(exportFolder).entryList({"*.csv"}, QDir::Files);
    QCOMPARE(files.size(), 2);
    for (const QString &file : files)
        QVERIFY2(file.startsWith("12345a678_"), qPrintable(file));
    closeMessage("Ventilations extracted");
    QCOMPARE(program->controller().getVentilationNumberSelected(), 0);
    QQuickItem *first = card(0);
    QVERIFY(first);
    QVERIFY(!first->property("ventilationIsSelected").toBool());

    // The next export opens at that folder; this time the folder is gone when it is chosen.
    checkRow(1);
    QTRY_COMPARE(program->controller().getVentilationNumberSelected(), 1);
    clickButton(window->contentItem(), "Export");
    QVERIFY(waitForChosenFolder(window, "Select the file to export to", exportFolder));
    const QString vanishing = folder->filePath("vanishing");
    QVERIFY(QDir().mkpath(vanishing));
    QVERIFY(QDir(vanishing).removeRecursively());
    QVERIFY(chooseFolder(window, "Select the file to export to", vanishing));
    QVERIFY(waitForPopup("Ventilations not saved"));
    QCOMPARE(
        popupText(openPopup(window, "Ventilations not saved")),
        "The ventilations could not be saved in <b>" + QDir::toNativeSeparators(vanishing) +
            "</b>.<br>Choose another folder, one you can write to with enough free space, and export again.");
    shoot("export-failed");
    closeMessage("Ventilations not saved");
    QCOMPARE(program->controller().getVentilationNumberSelected(), 1);
    QQuickItem *second = card(1);
    QVERIFY(second);
    QVERIFY(second->property("ventilationIsSelected").toBool());
}

// Exports in one run, each by Open alone: the dialog opens in the folder above the last export
// folder with that folder chosen; a key press chooses the next folder; the next opening shows
// that one. The files land where the dialog showed, not in a folder inside it.
void TestJourneys::exportByOpenIntoTheFolderShown()
{
    const QString exports = folder->filePath("exports");
    const QString first = exports + "/first";
    const QString second = exports + "/second";
    for (const QString &path : {exports + "/archive", first + "/inside", second})
        QVERIFY(QDir().mkpath(path));
    storeExportFolder(databasePath, first);
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    download(3);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    const QString title = "Select the file to export to";

    // Rows checked; the folder shown chosen at the opening; the Down key pressed; where the
    // files land and how many are there then.
    struct Export
    {
        QList<int> rows;
        QString shown;
        bool down;
        QString landed;
        int filesThere;
    };
    const QList<Export> exportsInTurn = {
        {{0}, first, false, first, 1},
        {{1, 2}, first, true, second, 2},
        {{0}, second, false, second, 3},
    };
    for (const Export &step : exportsInTurn) {
        for (int row : step.rows)
            checkRow(row);
        QTRY_COMPARE(program->controller().getVentilationNumberSelected(), step.rows.size());
        clickButton(window->contentItem(), "Export");
        QVERIFY(waitForChosenFolder(window, title, step.shown));
        shoot("shown-" + QFileInfo(step.shown).fileName());
        if (step.down) {
            QTest::keyClick(window, Qt::Key_Down);
            QVERIFY(waitForChosenFolder(window, title, step.landed));
        }
        clickButton(window->contentItem(), "Open");
        QVERIFY(waitForPopup("Ventilations extracted"));
        QCOMPARE(popupText(openPopup(window, "Ventilations extracted")),
                 "Ventilations are saved in " + QUrl::fromLocalFile(step.landed).toString());
        closeMessage("Ventilations extracted");
        QCOMPARE(csvFiles(step.landed).size(), step.filesThere);
    }
    QCOMPARE(csvFiles(first).size(), 1);
    QCOMPARE(csvFiles(first + "/inside").size(), 0);
    QCOMPARE(csvFiles(exports).size(), 0);
}

// The device unplugged in the middle of a download and plugged in again: no dialog stays open,
// nothing is stored twice, nothing is erased that was not stored.
// Download clicked while the device box still shows "Status: Pending": the device has heard the
// discovery PING and answers it late. The list shows the ventilations under its serial number.
void TestJourneys::downloadClickedWhilePending()
{
    device->injectFault(SimulatedFault::HeldAnswers);
    QQuickWindow *window = startWithDevice(3, "Status: Pending");
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([&] { return device->heldAnswerCount() == 1; }, deviceTimeoutMs));
    QCOMPARE(program->driver().getState(), StateMachine::Discovering);
    clickButton(window->contentItem(), "Download");
    QCOMPARE(program->driver().getNumberOfTasks(), 1);
    QVERIFY(text(window->contentItem(), "Serial Number: None"));
    device->releaseHeldAnswers();

    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(3));
    closeMessage("Ventilations extracted successfully");
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    const QStringList rows = shownRows(window);
    for (const QString &row : rows)
        QVERIFY2(row.startsWith("12345a678 "), qPrintable(row));
    QVERIFY(text(window->contentItem(), serialNumberShown));
    shoot("listed-under-the-serial-number");
}

// The erase answer that was due when the program last closed is still waiting on the line when
// it starts: the device is discovered all the same, with its serial number and version.
void TestJourneys::staleAnswerAtStart()
{
    device->injectFault(SimulatedFault::StaleAnswer, 1, VelmoraWire::EraseData);
    QSignalSpy answered(device.get(), &SimulatedVelmora::answerSent);
    QSignalSpy writes(device.get(), &SimulatedVelmora::dataWritten);
    const auto written = [&] {
        qsizetype bytes = 0;
        for (const QList<QVariant> &write : std::as_const(writes))
            bytes += write.first().toByteArray().size();
        return bytes;
    };
    device->setMemory(makeDemoMemory(0));
    QVERIFY2(device->start(linkPath), qPrintable(device->errorString()));
    QCOMPARE(answered.size(), 1);
    // All of it is on the line before the program opens the port.
    QTRY_COMPARE_WITH_TIMEOUT(written(), answered.first().first().toByteArray().size(), deviceTimeoutMs);
    QQuickWindow *window = startProgram();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Connected"), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), serialNumberShown), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Version: 1.2.3"), deviceTimeoutMs);
    QVERIFY(openPopups(window).isEmpty());
    shoot("connected");
}

void TestJourneys::unplugDuringADownload()
{
    QQuickWindow *window = startWithDevice(40);
    QVERIFY(window);
    const QByteArray memory = device->memory();

    QSignalSpy verdicts(device.get(), &SimulatedVelmora::commandReceived);
    clickButton(window->contentItem(), "Download");
    // Unplugged once the host has accepted a few data packets.
    QVERIFY(QTest::qWaitFor([&] { return device->frameCount(VelmoraWire::ExtractPacket) >= 3; },
                            downloadTimeoutMs));
    device->unplug();
    // The vanished port ends the download at once, with one failure.
    QVERIFY(waitForPopup("Last operation failed"));
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    QCOMPARE(popupText(openPopup(window, "Last operation failed")),
             QStringLiteral("Last operation failed, please retry"));
    auto *downloadTimer = program->driver().findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    QVERIFY(!downloadTimer->isActive());
    shoot("download-failed");
    closeMessage("Last operation failed");

    QVERIFY(device->plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Serial Number: 12345a678"), deviceTimeoutMs);
    QCOMPARE(countRows(databasePath, "ventilations"), 0);
    QCOMPARE(device->memory(), memory);
    QVERIFY(openPopups(window).isEmpty());
    download(40);
    QCOMPARE(countRows(databasePath, "ventilations"), 40);
    QCOMPARE(countRows(databasePath, "eeproms"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(device->memory().isEmpty(), deviceTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(openPopups(window).isEmpty(), deviceTimeoutMs);
}

// The device refuses the download, and its retry: one failure message; then a download works.
void TestJourneys::refusedDownload()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    const QByteArray memory = device->memory();

    refuseFirstRequest(VelmoraWire::ExtractVentilations);
    // Once the failure is reported, the download's timer is given a short period: one that the
    // failure left running starts again with it and would report soon; a stopped one stays so.
    auto *downloadTimer = program->driver().findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    const int downloadPeriodMs = downloadTimer->interval();
    const int shortPeriodMs = 300;
    QSignalSpy failures(&program->driver(), &Talvik::talvikCommunicationFailed);
    const QMetaObject::Connection shortening =
        connect(&program->driver(), &Talvik::talvikCommunicationFailed, this,
                [&] { downloadTimer->setInterval(shortPeriodMs); });
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed"));
    QCOMPARE(popupText(openPopup(window, "Last operation failed")),
             QStringLiteral("Last operation failed, please retry"));
    QCOMPARE(device->frameCount(VelmoraWire::ExtractVentilations), 2);
    shoot("refused");
    closeMessage("Last operation failed");

    // Two pings later a whole ping period (1000 ms) has passed, more than the short period
    // given at the failure: nothing more is reported.
    const int pings = device->frameCount(VelmoraWire::Ping);
    QTRY_VERIFY_WITH_TIMEOUT(device->frameCount(VelmoraWire::Ping) >= pings + 2, deviceTimeoutMs);
    QCOMPARE(failures.size(), 1);
    QVERIFY(openPopups(window).isEmpty());
    QCOMPARE(countRows(databasePath, "ventilations"), 0);
    QCOMPARE(device->memory(), memory);

    disconnect(shortening);
    downloadTimer->setInterval(downloadPeriodMs);
    download(3);
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    QCOMPARE(failures.size(), 1);
}

// The device confirms the erase after the download's timer ran out: the failure message goes and
// the result stays, alone.
void TestJourneys::eraseConfirmedLate()
{
    device->setEraseAnswer(true, 3000);
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);

    // The timer runs out a moment after the erase request, long before "erased".
    auto *downloadTimer = program->driver().findChild<QTimer *>("extractionTimer");
    QVERIFY(downloadTimer);
    connect(device.get(), &SimulatedVelmora::commandReceived, this, [&](int code) {
        if (code == VelmoraWire::EraseData)
            downloadTimer->setInterval(300);
    });
    bool failureShown = false;
    QSignalSpy failures(&program->driver(), &Talvik::talvikCommunicationFailed);
    connect(&program->driver(), &Talvik::talvikCommunicationFailed, this, [&] {
        failureShown = openPopup(window, "Last operation failed") != nullptr &&
                       !openPopup(window, "Ventilations extracted successfully");
    });
    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed", downloadTimeoutMs));
    shoot("timer-ran-out");
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QCOMPARE(failures.size(), 1);
    QVERIFY(failureShown);
    QCOMPARE(erased.size(), 1);
    QCOMPARE(popupText(openPopup(window, "Ventilations extracted successfully")), extractedText(3));
    QTRY_COMPARE(openPopups(window).size(), 1);
    shoot("result");
    closeMessage("Ventilations extracted successfully");
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
}

// The device refuses the erase: the download is reported failed and stays on the device; the
// next download stores nothing twice, lists each ventilation once and erases the device.
void TestJourneys::eraseRefusedThenDownloadedAgain()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    const QByteArray memory = device->memory();
    refuseFirstRequest(VelmoraWire::EraseData);
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed", downloadTimeoutMs));
    QTRY_VERIFY(!openPopup(window, "Dowloading ventilations in progress ..."));
    QCOMPARE(device->frameCount(VelmoraWire::EraseData), 2);
    QCOMPARE(device->memory(), memory);
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    shoot("erase-refused");
    closeMessage("Last operation failed");

    QSignalSpy erased(device.get(), &SimulatedVelmora::memoryErased);
    download(3);
    QCOMPARE(erased.size(), 1);
    QCOMPARE(countRows(databasePath, "ventilations"), 3);
    QCOMPARE(countRows(databasePath, "eeproms"), 2);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    const QStringList rows = shownRows(window);
    QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), 3);
    shoot("listed-once");
}

// The database refuses a record in the middle of the dump (a full disk): nothing of it is kept,
// the window says the operation failed, and the device keeps its recordings.
void TestJourneys::downloadNotStored()
{
    refuseRecordsAfter(databasePath, 10);
    QQuickWindow *window = startWithDevice(37);
    QVERIFY(window);
    const QByteArray memory = device->memory();
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Last operation failed", downloadTimeoutMs));
    QVERIFY(
        text(popupItem(openPopup(window, "Last operation failed")), "Last operation failed, please retry"));
    QCOMPARE(openPopups(window).size(), 1);
    shoot("not-stored");
    closeMessage("Last operation failed");

    // Two pings later the download is over: no erase went out.
    const int pings = device->frameCount(VelmoraWire::Ping);
    QTRY_VERIFY_WITH_TIMEOUT(device->frameCount(VelmoraWire::Ping) >= pings + 2, deviceTimeoutMs);
    QCOMPARE(device->frameCount(VelmoraWire::EraseData), 0);
    QCOMPARE(device->memory(), memory);
    QCOMPARE(countRows(databasePath, "ventilations"), 0);
    QCOMPARE(countRows(databasePath, "eeproms"), 0);
    QVERIFY(openPopups(window).isEmpty());
}

// The result of a download is left open, the next device is plugged in and its download ends:
// the dialog shows the new result, alone.
void TestJourneys::resultLeftOpenWhileTheNextEnds()
{
    storeAutoExtract(databasePath);
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    QVERIFY(waitForPopup("Ventilations extracted successfully", downloadTimeoutMs));
    QTRY_VERIFY(text(popupItem(openPopup(window, "Ventilations extracted successfully")), extractedText(3)));
    shoot("first-result");

    device->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Status: Pending"), deviceTimeoutMs);
    device->setSerialNumber("98765b432");
    device->setMemory(makeDemoMemory(5, 3));
    QVERIFY(device->plugIn());
    QVERIFY(waitForPopup("Dowloading ventilations in progress ...", downloadTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(!openPopup(window, "Dowloading ventilations in progress ..."),
                             downloadTimeoutMs);
    QTRY_COMPARE(shownPopupTexts(window).size(), 1);
    const QStringList shown = shownPopupTexts(window).first();
    QVERIFY2(shown.contains("Ventilations extracted successfully"), qPrintable(shown.join(" | ")));
    QVERIFY2(shown.contains(extractedText(5)), qPrintable(shown.join(" | ")));
    QVERIFY2(!shown.contains(extractedText(3)), qPrintable(shown.join(" | ")));
    shoot("second-result");
    closeMessage("Ventilations extracted successfully");
    QCOMPARE(countRows(databasePath, "ventilations"), 8);
}

// Delete with confirmation, and with Cancel.
void TestJourneys::deleteWithConfirmation()
{
    QQuickWindow *window = startWithDevice(5, "Status: Connected");
    QVERIFY(window);
    download(5);
    QCOMPARE(listView(window)->property("count").toInt(), 5);

    // Nothing selected: a notice, nothing deleted.
    shoot("before-delete");
    clickButton(window->contentItem(), "Delete");
    QVERIFY(waitForPopup("No ventilation selected"));
    QCOMPARE(popupText(openPopup(window, "No ventilation selected")),
             QStringLiteral("Please select at least one ventilation to delete"));
    closeMessage("No ventilation selected");

    // The boxes of the first two rows.
    auto rowBox = [&](int row) -> QQuickItem * {
        QQuickItem *card = nullptr;
        QMetaObject::invokeMethod(listView(window), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, card),
                                  Q_ARG(int, row));
        return card ? findVisible(card, [](QQuickItem *item) { return item->inherits("QQuickCheckBox"); })
                    : nullptr;
    };
    QVERIFY(rowBox(0) && rowBox(1));
    click(rowBox(0));
    click(rowBox(1));
    QTRY_COMPARE(program->controller().getVentilationNumberSelected(), 2);

    clickButton(window->contentItem(), "Delete");
    QVERIFY(waitForPopup("Ventilation deletion"));
    QCOMPARE(popupText(openPopup(window, "Ventilation deletion")),
             QStringLiteral("Are you sure you want to delete these 2 ventilations ?"));
    shoot("confirmation");
    clickButton(popupItem(openPopup(window, "Ventilation deletion")), "Cancel");
    QTRY_VERIFY(!openPopup(window, "Ventilation deletion"));
    QCOMPARE(countRows(databasePath, "ventilations"), 5);
    QCOMPARE(program->controller().getVentilationNumberSelected(), 2);

    clickButton(window->contentItem(), "Delete");
    QVERIFY(waitForPopup("Ventilation deletion"));
    clickButton(popupItem(openPopup(window, "Ventilation deletion")), "OK");
    QTRY_COMPARE(countRows(databasePath, "ventilations"), 3);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    QCOMPARE(program->controller().getVentilationNumberSelected(), 0);
    shoot("deleted");
}

// An export while another program holds the database: nothing is said to be saved, nothing is
// written, the selection stays; once the file is free the same export works.
void TestJourneys::exportWhileTheDatabaseIsHeld()
{
    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    download(3);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 3);
    checkRow(0);
    checkRow(2);
    QTRY_COMPARE(program->controller().getVentilationNumberSelected(), 2);
    const QString exportFolder = folder->filePath("exports");
    QVERIFY(QDir().mkpath(exportFolder));

    auto holder = std::make_unique<DatabaseHolder>(databasePath);
    QVERIFY(holder->isHolding());
    clickButton(window->contentItem(), "Export");
    QVERIFY(chooseFolder(window, "Select the file to export to", exportFolder));
    QVERIFY(waitForPopup("Ventilations not saved"));
    QCOMPARE(
        popupText(openPopup(window, "Ventilations not saved")),
        "The selected ventilations could not be read from the database <b>" +
            QDir::toNativeSeparators(databasePath) +
            "</b>. Nothing was saved.<br>Close any program that may be using the file (a backup, a virus "
            "scanner) and export again.");
    QVERIFY(!openPopup(window, "Ventilations extracted"));
    shoot("export-held");
    closeMessage("Ventilations not saved");
    QVERIFY(csvFiles(exportFolder).isEmpty());
    QCOMPARE(program->controller().getVentilationNumberSelected(), 2);
    QQuickItem *first = card(0);
    QVERIFY(first);
    QVERIFY(first->property("ventilationIsSelected").toBool());

    holder.reset();
    clickButton(window->contentItem(), "Export");
    QVERIFY(chooseFolder(window, "Select the file to export to", exportFolder));
    QVERIFY(waitForPopup("Ventilations extracted"));
    QCOMPARE(csvFiles(exportFolder).size(), 2);
    closeMessage("Ventilations extracted");
    QCOMPARE(program->controller().getVentilationNumberSelected(), 0);
}

// A database file that refuses a star and a delete: the star goes back, the rows stay listed,
// and both are told.
void TestJourneys::refusedStarAndDelete()
{
    QVERIFY(changeDatabase(databasePath, [](Database &database) {
        QSqlQuery refuse;
        return storeVentilations(&database, 5) == 5 &&
               refuse.exec("CREATE TRIGGER refuseStar BEFORE UPDATE OF favorite ON ventilations "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END") &&
               refuse.exec("CREATE TRIGGER refuseDelete BEFORE DELETE ON ventilations "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
    QQuickWindow *window = startProgram();
    QVERIFY(window);
    QTRY_COMPARE(listView(window)->property("count").toInt(), 5);

    QQuickItem *second = nullptr;
    QTRY_VERIFY((second = card(1)) && second->y() == 60.0 && second->isVisible());
    QQuickItem *star = starOf(second);
    QVERIFY(star);
    click(star);
    QVERIFY(waitForPopup("Favorite not saved"));
    QCOMPARE(
        popupText(openPopup(window, "Favorite not saved")),
        "The database <b>" + QDir::toNativeSeparators(databasePath) +
            "</b> refused the change: the star shows what is stored.<br>Close any program that may be using "
            "the file (a backup, a virus scanner) and try again.");
    QVERIFY((second = card(1)));
    QVERIFY(!second->property("ventilationIsFavorite").toBool());
    QVERIFY(!star->property("isFavorite").toBool());
    shoot("star-refused");
    closeMessage("Favorite not saved");

    checkRow(0);
    checkRow(1);
    QTRY_COMPARE(program->controller().getVentilationNumberSelected(), 2);
    clickButton(window->contentItem(), "Delete");
    QVERIFY(waitForPopup("Ventilation deletion"));
    // The question's buttons take their places once it has been drawn.
    shoot("delete-question");
    clickButton(popupItem(openPopup(window, "Ventilation deletion")), "OK");
    QVERIFY(waitForPopup("Ventilations not deleted"));
    QCOMPARE(popupText(openPopup(window, "Ventilations not deleted")),
             "The selected ventilations could not all be deleted from the database <b>" +
                 QDir::toNativeSeparators(databasePath) +
                 "</b>.<br>Close any program that may be using the file (a backup, a virus scanner) and "
                 "delete again.");
    QTRY_COMPARE(listView(window)->property("count").toInt(), 5);
    QCOMPARE(countRows(databasePath, "ventilations"), 5);
    shoot("delete-refused");
    closeMessage("Ventilations not deleted");
}

// A database file that cannot be read at the start: the window says so and names it, and the
// file is left as it was.
void TestJourneys::damagedDatabaseAtStart_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not an SQLite file") << "foreign";
    QTest::newRow("cut short") << "truncated";
}

void TestJourneys::damagedDatabaseAtStart()
{
    QFETCH(QString, damage);
    if (damage == "foreign") {
        QFile foreign(databasePath);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write(QByteArray("Not a database. ").repeated(500));
    } else {
        QVERIFY(changeDatabase(databasePath,
                               [](Database &database) { return storeVentilations(&database, 300) == 300; }));
        QFile cut(databasePath);
        QVERIFY(cut.size() > 32 * 1024);
        QVERIFY(cut.resize(cut.size() / 2));
    }
    const QByteArray before = fileBytes(databasePath);

    QQuickWindow *window = startWithDevice(3);
    QVERIFY(window);
    QVERIFY(waitForPopup("Ventilation database unreadable"));
    QCOMPARE(
        popupText(openPopup(window, "Ventilation database unreadable")),
        "The ventilation database <b>" + QDir::toNativeSeparators(databasePath) +
            "</b> cannot be read: the list may not show every stored ventilation.<br>Close any program that "
            "may be using the file (a backup, a virus scanner) and start Velmora Quorix again. A damaged "
            "file is left as it is: restore it from a backup.");
    QCOMPARE(listView(window)->property("count").toInt(), 0);
    shoot("unreadable");
    closeMessage("Ventilation database unreadable");

    // A download cannot be stored either: it stays on the device, and the file is named again.
    const QByteArray memory = device->memory();
    clickButton(window->contentItem(), "Download");
    QVERIFY(waitForPopup("Ventilation database unreadable", downloadTimeoutMs));
    QVERIFY(openPopup(window, "Last operation failed"));
    shoot("download-not-stored");
    QCOMPARE(device->frameCount(VelmoraWire::EraseData), 0);
    QCOMPARE(device->memory(), memory);
    program.reset();
    QCOMPARE(fileBytes(databasePath), before);
}

// Firmware update from a folder: progress to 100 % and "Update ok"; an older image asks first;
// a folder without the signature is refused; a device that fails the exit gives "Update failed".
void TestJourneys::firmwareUpdateFromAFolder()
{
    QQuickWindow *window = startWithDevice(0, "Version: 1.2.3");
    QVERIFY(window);
    clickButton(window->contentItem(), "Settings");
    const QString packages = folder->filePath("packages");

    QSignalSpy updates(device.get(), &SimulatedVelmora::updateFinished);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/newer", "1.3.0.")));
    QVERIFY(waitForPopup("Update in progress"));
    shoot("progress");
    QVERIFY(waitForPopup("Update ok", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Update ok")), QStringLiteral("Update finished successfully"));
    QTRY_VERIFY(!openPopup(window, "Update in progress"));
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().first().toBool(), true);
    shoot("update-ok");
    closeMessage("Update ok");

    // An older image: No sends nothing, Yes updates.
    QTRY_VERIFY_WITH_TIMEOUT(text(window->contentItem(), "Version: 1.2.3"), deviceTimeoutMs);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/older", "1.1.0.")));
    QVERIFY(waitForPopup("Older version"));
    QCOMPARE(popupText(openPopup(window, "Older version")),
             QStringLiteral("Are you sure you want to downgrade to 1.1.0 ?"));
    shoot("older");
    const int requestsBefore = device->frameCount(VelmoraWire::UpdateRequest);
    clickButton(popupItem(openPopup(window, "Older version")), "No");
    QTRY_VERIFY(!openPopup(window, "Older version"));
    // The next PING shows the line idle: no update request went out.
    const int pingsBefore = device->frameCount(VelmoraWire::Ping);
    QTRY_VERIFY_WITH_TIMEOUT(device->frameCount(VelmoraWire::Ping) > pingsBefore, deviceTimeoutMs);
    QCOMPARE(device->frameCount(VelmoraWire::UpdateRequest), requestsBefore);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder", packages + "/older"));
    QVERIFY(waitForPopup("Older version"));
    clickButton(popupItem(openPopup(window, "Older version")), "Yes");
    QVERIFY(waitForPopup("Update ok", downloadTimeoutMs));
    QCOMPARE(device->frameCount(VelmoraWire::UpdateRequest), requestsBefore + 1);
    closeMessage("Update ok");

    // No signature file.
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/unsigned", "1.4.0.", false)));
    QVERIFY(waitForPopup("Firmware folder not valid"));
    QCOMPARE(popupText(openPopup(window, "Firmware folder not valid")),
             QStringLiteral("The selected folder does not contain a valid firmware"));
    closeMessage("Firmware folder not valid");

    // The device fails the exit.
    device->injectFault(SimulatedFault::ExitFailed);
    clickButton(window->contentItem(), "Velmora update");
    QVERIFY(chooseFolder(window, "Select the firmware folder",
                         writePackageFolder(packages + "/failing", "1.5.0.")));
    QVERIFY(waitForPopup("Update failed", downloadTimeoutMs));
    QCOMPARE(popupText(openPopup(window, "Update failed")),
             QStringLiteral("Please retry, if the problem persists, please contact the support"));
    QTRY_VERIFY(!openPopup(window, "Update in progress"));
    shoot("update-failed");
}

// Device mode: a wrong serial number is refused; the right one sends the request and shows the
// four steps; back to monitored mode without a check.
void TestJourneys::deviceModeSwitch()
{
    QQuickWindow *window = startWithDevice(0);
    QVERIFY(window);
    clickButton(window->contentItem(), "Settings");
    clickButton(window->contentItem(), "Velmora Mode");
    QVERIFY(waitForPopup("Velmora Mode"));
    QQuickItem *dialog = popupItem(openPopup(window, "Velmora Mode"));
    QQuickItem *entry =
        findVisible(dialog, [](QQuickItem *item) { return item->inherits("QQuickTextField"); });
    QVERIFY(entry);

    click(entry);
    typeText(window, "12345A678");
    QCOMPARE(entry->property("text").toString(), QStringLiteral("12345A678"));
    clickButton(dialog, "Ok");
    QTRY_VERIFY(
        text(dialog, "The serial number written is not the same as the one expected.\nPlease try again."));
    QVERIFY(openPopup(window, "Velmora Mode"));
    shoot("mismatch");

    QSignalSpy diagnostics(device.get(), &SimulatedVelmora::commandReceived);
    entry->setProperty("text", QString());
    click(entry);
    typeText(window, "12345a678");
    clickButton(dialog, "Ok");
    QTRY_VERIFY(!openPopup(window, "Velmora Mode"));
    QVERIFY(waitForPopup("Velmora mode updated"));
    QVERIFY(
        text(popupItem(openPopup(window, "Velmora mode updated")),
             "1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if "
             "diagnostic mode is activated"));
    QTRY_VERIFY_WITH_TIMEOUT(device->diagnosticMode(), deviceTimeoutMs);
    shoot("diagnostic-sent");
    clickButton(popupItem(openPopup(window, "Velmora mode updated")), "Ok");
    QTRY_VERIFY(!openPopup(window, "Velmora mode updated"));

    clickButton(window->contentItem(), "Velmora Mode");
    QVERIFY(waitForPopup("Velmora Mode"));
    dialog = popupItem(openPopup(window, "Velmora Mode"));
    clickButton(dialog, "Disable Diagnostic");
    clickButton(dialog, "Ok");
    QVERIFY(waitForPopup("Velmora mode updated"));
    QVERIFY(
        text(popupItem(openPopup(window, "Velmora mode updated")),
             "1.<b>Disconnect the device</b><br>2.Plug in the battery<br>3.Start the device<br>4.Check if "
             "monitored mode is activated"));
    QTRY_VERIFY_WITH_TIMEOUT(!device->diagnosticMode(), deviceTimeoutMs);
}

// Closing the window stops the controller and ends the program's event loop with exit code 0.
// Runs last: it uses the test process's own event loop as the program does.
void TestJourneys::closingTheWindowEndsTheProgram()
{
    QQuickWindow *window = startWithDevice(0, "Status: Connected");
    QVERIFY(window);
    QVERIFY(QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());

    QGuiApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, window, [window] { window->close(); });
    const int exitCode = QGuiApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCOMPARE(exitCode, 0);
    QVERIFY(!window->isVisible());
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
}

QTEST_MAIN(TestJourneys)
#include "tst_journeys.moc"
