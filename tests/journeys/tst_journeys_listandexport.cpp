// The list of stored ventilations through the window: pages, filters, stars, export into a folder,
// delete, and what the window tells when the database refuses or is held.
#include "database.h"
#include "databaseholder.h"
#include "demomemory.h"
#include "journeyfixture.h"
#include "storedventilations.h"
#include "windowdriver.h"

#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSqlQuery>
#include <QtTest>

using namespace Journeys;
using namespace WindowDriver;

namespace {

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

// The last export folder as an earlier run leaves it in the database.
void storeExportFolder(const QString &databasePath, const QString &folder)
{
    QVERIFY(changeDatabase(databasePath, [&](Database &database) {
        return database.setExportPath(QUrl::fromLocalFile(folder).toString());
    }));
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

} // namespace

class TestListAndExportJourneys : public JourneyFixture
{
    Q_OBJECT

private slots:
    void browseTheList();
    void exportIntoAChosenFolder();
    void exportByOpenIntoTheFolderShown();
    void deleteWithConfirmation();
    void deleteWithTheKeyboard();
    void exportWhileTheDatabaseIsHeld();
    void refusedStarAndDelete();

private:
    QQuickItem *card(int row);
    void checkRow(int row);
    void choose(const QString &comboName, const QString &entry);
};

// The card the view shows for a row of its model. After a rebuild the view makes its new cards
// in a later pass and holds the old ones until then: wait for the card of the row now there;
// nullptr when it does not come.
QQuickItem *TestListAndExportJourneys::card(int row)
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
void TestListAndExportJourneys::checkRow(int row)
{
    QQuickItem *shown = card(row);
    QVERIFY2(shown, qPrintable(QString("no card %1").arg(row)));
    QTRY_COMPARE(shown->y(), row * 60.0);
    QQuickItem *box = findVisible(shown, [](QQuickItem *item) { return item->inherits("QQuickCheckBox"); });
    QVERIFY(box);
    click(box);
}

// Opens a combo box of the filters and clicks one of its entries.
void TestListAndExportJourneys::choose(const QString &comboName, const QString &entry)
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

// The list: filters by date and device, "Only favorites", pages forward and back, select all
// across pages, a star that survives a restart of the program.
void TestListAndExportJourneys::browseTheList()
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
void TestListAndExportJourneys::exportIntoAChosenFolder()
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
void TestListAndExportJourneys::exportByOpenIntoTheFolderShown()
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

// Delete with confirmation, and with Cancel.
void TestListAndExportJourneys::deleteWithConfirmation()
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

// The keyboard alone: Tab to a row's box, Space, Tab to Delete, Return, Return: that row is
// deleted and nothing else. Each control Tab passes shows that it has the focus.
void TestListAndExportJourneys::deleteWithTheKeyboard()
{
    QQuickWindow *window = startWithDevice(3, "Status: Connected");
    QVERIFY(window);
    download(3);
    QQuickItem *secondRow = card(1);
    QVERIFY(secondRow);
    QStringList kept = shownRows(window);
    QCOMPARE(kept.size(), 3);
    kept.removeAt(1);
    auto named = [](const QString &name) {
        return [name](QQuickItem *item) { return item->objectName() == name; };
    };
    QQuickItem *rowBox = findVisible(secondRow, named("rowCheckBox"));
    QVERIFY(rowBox);

    // Pictures of the focus on the first control of each kind that Tab reaches.
    const QStringList pictured{"mainMenuButtonVentilation", "switchFav",   "rowCheckBox", "favoriteButton",
                               "buttonBegining1",           "buttonDelete"};
    QStringList shot;
    auto tabTo = [&](QQuickItem *target) {
        for (int i = 0; i < 40 && window->activeFocusItem() != target; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            const QString name =
                window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString();
            if (pictured.contains(name) && !shot.contains(name)) {
                shot.append(name);
                shoot("focus-" + name);
            }
        }
        return window->activeFocusItem() == target;
    };
    QVERIFY(tabTo(rowBox));
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY(secondRow->property("ventilationIsSelected").toBool());

    QQuickItem *deleteButton = button(window->contentItem(), "Delete");
    QVERIFY(deleteButton);
    QVERIFY(tabTo(deleteButton));
    QCOMPARE(shot, pictured);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(waitForPopup("Ventilation deletion"));
    QCOMPARE(popupText(openPopup(window, "Ventilation deletion")),
             QStringLiteral("Are you sure you want to delete these 1 ventilations ?"));
    shoot("question");
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(openPopups(window).isEmpty(), deviceTimeoutMs);
    QTRY_COMPARE(countRows(databasePath, "ventilations"), 2);
    QTRY_COMPARE(shownRows(window), kept);
    shoot("deleted");
    QVERIFY(openPopups(window).isEmpty());
    QCOMPARE(countRows(databasePath, "ventilations"), 2);
}

// An export while another program holds the database: nothing is said to be saved, nothing is
// written, the selection stays; once the file is free the same export works.
void TestListAndExportJourneys::exportWhileTheDatabaseIsHeld()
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
void TestListAndExportJourneys::refusedStarAndDelete()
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

QTEST_MAIN(TestListAndExportJourneys)
#include "tst_journeys_listandexport.moc"
