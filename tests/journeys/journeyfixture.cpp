#include "journeyfixture.h"

#include "database.h"
#include "demomemory.h"
#include "startupenvironment.h"
#include "windowdriver.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace WindowDriver;

namespace Journeys {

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

QString extractedText(int count)
{
    return QString("Number of ventilations extracted : %1.<br><b>You can now unplug the device.</b>")
        .arg(count);
}

QString popupText(QObject *popup)
{
    return popup ? popup->property("text").toString() : QString();
}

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

bool chooseFolder(QQuickWindow *window, const QString &title, const QString &folder)
{
    if (!QTest::qWaitFor([&] { return shownFolderDialog(window, title) != nullptr; }, 10000))
        return false;
    QObject *dialog = shownFolderDialog(window, title);
    dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    return QMetaObject::invokeMethod(dialog, "accept");
}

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

} // namespace Journeys

using namespace Journeys;

void JourneyFixture::initMain()
{
    setStartupEnvironment();
}

void JourneyFixture::initTestCase()
{
    setScalingEnvironment();
    // Each journey ends its own program; the test process goes on.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void JourneyFixture::init()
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

void JourneyFixture::cleanup()
{
    program.reset();
    device.reset();
    folder.reset();
}

QQuickWindow *JourneyFixture::startProgram()
{
    program.reset();
    program = std::make_unique<ProgramSession>(linkPath, databasePath);
    // The first start's journey shows the splash its whole time; the others go on at once.
    if (!program->isLoaded() || !program->shortenSplash(1))
        return nullptr;
    return program->waitForMainWindow();
}

QQuickWindow *JourneyFixture::startWithDevice(int ventilations, const QString &shownLine)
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

bool JourneyFixture::waitForPopup(const QString &title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return openPopup(program->mainWindow(), title) != nullptr; }, timeoutMs);
}

void JourneyFixture::clickButton(QQuickItem *root, const QString &label)
{
    QQuickItem *target = button(root, label);
    QVERIFY2(target, qPrintable("no button " + label));
    QVERIFY2(target->isEnabled(), qPrintable("disabled: " + label));
    click(target);
}

void JourneyFixture::closeMessage(const QString &title)
{
    QObject *popup = openPopup(program->mainWindow(), title);
    QVERIFY2(popup, qPrintable(title));
    clickButton(popupItem(popup), "OK");
    // A person waits until every dialog is gone: a modal one that is still closing takes the clicks.
    QTRY_VERIFY_WITH_TIMEOUT(openPopups(program->mainWindow()).isEmpty(), deviceTimeoutMs);
}

void JourneyFixture::download(int expectedCount)
{
    clickButton(program->mainWindow()->contentItem(), "Download");
    const QString title =
        expectedCount > 0 ? "Ventilations extracted successfully" : "No ventilation extracted";
    QVERIFY(waitForPopup(title, downloadTimeoutMs));
    if (expectedCount > 0)
        QCOMPARE(popupText(openPopup(program->mainWindow(), title)), extractedText(expectedCount));
    closeMessage(title);
}

void JourneyFixture::shoot(const QString &step)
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
