#ifdef STANDINS_WITH_DEVICE
#include "devicecommand.h"
#include "driverfixture.h"
#endif
#include "logcapture.h"
#include "programobjects.h"
#include "serialportcommunication.h"
#include "standindokmanager.h"
#include "standintalvik.h"
#include "storedventilations.h"

#include <QMetaMethod>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <type_traits>

namespace {

// Describes a method by its kind, return type and parameter names.
struct MethodShape
{
    QMetaMethod::MethodType kind;
    QByteArray returnType;
    QList<QByteArray> parameterNames;
};

QMetaMethod findMethod(const QMetaObject &meta, const QByteArray &signature)
{
    // Normalizing first lets a signature with extra spaces still match; a missing method yields a
    // default, invalid QMetaMethod instead of an index of -1.
    const int index = meta.indexOfMethod(QMetaObject::normalizedSignature(signature.constData()));
    return index < 0 ? QMetaMethod() : meta.method(index);
}

// The signatures the stand-in declares itself, without those of the recorder it derives from.
QList<QByteArray> ownSignatures(const QMetaObject &meta)
{
    QList<QByteArray> signatures;
    // Starting at methodOffset skips everything inherited, so only methods declared by this class
    // itself are listed.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Plain public methods, and every non-public one, are left out, so the list holds only
        // public signals and slots.
        if (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Method)
            signatures.append(method.methodSignature());
    }
    return signatures;
}

// The controller's signals as a screen sees them, in order, by short names.
template <class Controller>
void recordSignals(Controller *controller, const QObject *context, QStringList &events)
{
    // note(name) builds one slot per signal that appends its short name; name points at a string
    // literal, so it stays valid for as long as the connection lives.
    const auto note = [&events](const char *name) { return [&events, name] { events.append(name); }; };
    // Each connection is tied to context, so destroying context cuts them all before the events
    // list can go away.
    QObject::connect(controller, &Controller::updateReinitFilters, context, note("reinit"));
    QObject::connect(controller, &Controller::cleanVentilationsDisplay, context, note("clean"));
    QObject::connect(controller, &Controller::addVentilationToQMLTree, context, note("row"));
    QObject::connect(controller, &Controller::updateDatesList, context, note("dates"));
    QObject::connect(controller, &Controller::updateDevicesList, context, note("devices"));
    QObject::connect(controller, &Controller::erasingVentilations, context, note("erasing"));
    QObject::connect(controller, &Controller::noVentilationToExtract, context, note("nothing"));
    QObject::connect(controller, &Controller::storingFailed, context, note("notStored"));
    QObject::connect(controller, &Controller::olderVersion, context, note("older"));
    QObject::connect(controller, &Controller::badFirmwareFolder, context, note("badFolder"));
    QObject::connect(controller, &Controller::exportFailed, context, note("exportFailed"));
}

// One call a screen makes, as "slot [id]"; its result as text, "" for none. "exportFails" is an
// export that cannot write: into a folder that is gone for the controller, by the result set
// beforehand for the stand-in.
template <class Controller>
QString perform(Controller *controller, const QString &call, const QString &folderUrl, const QString &goneUrl)
{
    // For "add 1", name is "add" and id is 1; a call with no id, such as "delete", gives toInt()
    // of an empty string, which is 0.
    const QString name = call.section(' ', 0, 0);
    const int id = call.section(' ', 1, 1).toInt();
    // QVariant turns a bool into "true" or "false", the spelling used in the results column.
    const auto text = [](bool result) { return QVariant(result).toString(); };
    if (name == "add")
        controller->addVentilationId(id);
    else if (name == "remove")
        controller->removeVentilationId(id);
    else if (name == "reset")
        controller->resetSelectedVentilations();
    else if (name == "delete")
        return text(controller->deleteVentilation());
    else if (name == "export")
        return text(controller->exportVentilation(folderUrl));
    else if (name == "favorite")
        return text(controller->updateFavorite(id, true));
    else if (name == "autoExtract")
        return text(controller->setAutoExtract(true));
    else if (name == "exportFails") {
        // if constexpr drops the setReturnValue branch when Controller is the real class, so that
        // class is never asked to compile it.
        if constexpr (std::is_same_v<Controller, StandInDokManager>) {
            controller->setReturnValue("exportVentilation", false);
            return text(controller->exportVentilation(folderUrl));
        } else {
            return text(controller->exportVentilation(goneUrl));
        }
    } else
        qFatal("unknown call %s", qPrintable(call));
    // Calls with no return value give "", so the returned list lines up one-to-one with the
    // results column.
    return QString();
}

// The signals of an object that are among the given signatures, as it emits them, in order.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Signatures the sender lacks are skipped without notice; each one found is connected to the
    // single note() slot.
    SignalLog(QObject *sender, const QList<QByteArray> &signatures)
    {
        const QMetaMethod noteSlot = staticMetaObject.method(staticMetaObject.indexOfSlot("note()"));
        for (const QByteArray &signature : signatures) {
            const int index = sender->metaObject()->indexOfSignal(signature.constData());
            if (index >= 0)
                connect(sender, sender->metaObject()->method(index), this, noteSlot);
        }
    }
    QList<QByteArray> noted;

public slots:
    // senderSignalIndex tells which of the connected signals fired, so one slot can record them
    // all by full signature, in emission order.
    void note() { noted.append(sender()->metaObject()->method(senderSignalIndex()).methodSignature()); }
};

// Narrows ownSignatures to signals only, dropping the slots.
QList<QByteArray> ownSignals(const QMetaObject &meta)
{
    QList<QByteArray> signatures;
    for (const QByteArray &signature : ownSignatures(meta)) {
        if (findMethod(meta, signature).methodType() == QMetaMethod::Signal)
            signatures.append(signature);
    }
    return signatures;
}

} // namespace

// Each test function has a _data counterpart that supplies its rows.
class TestStandIns : public QObject
{
    Q_OBJECT

private slots:
    void sameShapeAsTheRealClass_data();
    void sameShapeAsTheRealClass();
    void coversTheQmlInterface_data();
    void coversTheQmlInterface();
    void behavesAsTheController_data();
    void behavesAsTheController();
    void answersAsTheDriver_data();
    void answersAsTheDriver();

private:
    // Runs one row's calls on either controller type and compares results, signals and selection.
    template <class Controller>
    void check(Controller *controller, const QString &folderUrl, const QString &goneUrl);
};

void TestStandIns::sameShapeAsTheRealClass_data()
{
    QTest::addColumn<const QMetaObject *>("standIn");
    QTest::addColumn<const QMetaObject *>("real");
    QTest::newRow("talvik") << &StandInTalvik::staticMetaObject << &Talvik::staticMetaObject;
    QTest::newRow("dokManager") << &StandInDokManager::staticMetaObject << &TasksManager::staticMetaObject;
}

// Every signal and slot of a stand-in exists in the real class with the same kind, return type
// and parameter names.
void TestStandIns::sameShapeAsTheRealClass()
{
    QFETCH(const QMetaObject *, standIn);
    QFETCH(const QMetaObject *, real);
    for (const QByteArray &signature : ownSignatures(*standIn)) {
        const QMetaMethod fake = findMethod(*standIn, signature);
        const QMetaMethod original = findMethod(*real, signature);
        // The signature is the failure message, so the missing method is named.
        QVERIFY2(original.isValid(), signature.constData());
        QCOMPARE(fake.methodType(), original.methodType());
        QCOMPARE(QByteArray(fake.typeName()), QByteArray(original.typeName()));
        QCOMPARE(fake.parameterNames(), original.parameterNames());
        QCOMPARE(original.access(), QMetaMethod::Public);
    }
}

void TestStandIns::coversTheQmlInterface_data()
{
    QTest::addColumn<const QMetaObject *>("standIn");
    QTest::addColumn<QList<QByteArray>>("signatures");
    QTest::newRow("talvik") << &StandInTalvik::staticMetaObject
                            << QList<QByteArray>{"deviceDiscovered()",
                                                 "connectionLost()",
                                                 "receivedDeviceSerialNumber(QString)",
                                                 "receivedDeviceVersion(QString)",
                                                 "ventilationsExtractedEnd()",
                                                 "talvikCommunicationFailed()",
                                                 "startUpdate()",
                                                 "updateProgress(int)",
                                                 "updateFailed()",
                                                 "updateSuccesful()",
                                                 "enablingDiagnosticModeSent()",
                                                 "disablingDiagnosticModeSent()",
                                                 "extractVentilations()",
                                                 "sendDiagnosticOn()",
                                                 "sendDiagnosticOff()"};
    QTest::newRow("dokManager")
        << &StandInDokManager::staticMetaObject
        << QList<QByteArray>{
               "addVentilationToQMLTree(QString,QString,QString,QString,QString,QString,bool,QString,int)",
               "cleanVentilationsDisplay()",
               "updateDatesList(QStringList)",
               "updateDevicesList(QStringList)",
               "updateReinitFilters()",
               "erasingVentilations(int)",
               "noVentilationToExtract()",
               "storingFailed()",
               "ventilationsUnreadable(QString)",
               "exportUnreadable(QString)",
               "exportMissing(int)",
               "exportFailed(QString,int,int)",
               "favoriteRefused(QString)",
               "deletionRefused(QString)",
               "olderVersion(QString,QString)",
               "badFirmwareFolder()",
               "init()",
               "close()",
               "getVentilationNumberSelected()",
               "getLastExportPath()",
               "exportVentilation(QString)",
               "deleteVentilation()",
               "updateFirmware(QString,bool)",
               "getDokVersion()",
               "getAutoExtract()",
               "setAutoExtract(bool)",
               "resetSelectedVentilations()",
               "addVentilationId(int)",
               "removeVentilationId(int)",
               "updateFavorite(int,bool)"};
}

// The stand-ins offer the whole interface the QML uses, and nothing else of their own.
void TestStandIns::coversTheQmlInterface()
{
    QFETCH(const QMetaObject *, standIn);
    QFETCH(QList<QByteArray>, signatures);
    QList<QByteArray> own = ownSignatures(*standIn);
    // Both lists are sorted, so declaration order does not matter, yet an extra or a missing
    // signature still makes the lists differ.
    std::sort(own.begin(), own.end());
    std::sort(signatures.begin(), signatures.end());
    QCOMPARE(own, signatures);
}

// What the screens rely on: the signals each call emits and what the selection holds after it.
// The controller runs on a database holding the ventilations 1 and 2; every case runs against it
// and against the stand-in.
void TestStandIns::behavesAsTheController_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("selected");

    struct Case
    {
        const char *name;
        QStringList calls;
        QStringList results;
        QStringList events;
        int selected;
    };
    // The signals a deletion with a selection emits, in this order, as it refreshes the list.
    const QStringList refresh = {"reinit", "clean", "dates", "devices"};
    // selected is the count after the last call: for example "add 1", "add 2", "remove 1" leaves
    // 1, and adding id 1 twice also leaves 1.
    const QList<Case> cases = {
        {"an id added twice is held once", {"add 1", "add 1"}, {"", ""}, {}, 1},
        {"two ids", {"add 1", "add 2"}, {"", ""}, {}, 2},
        {"removing an id", {"add 1", "add 2", "remove 1"}, {"", "", ""}, {}, 1},
        {"removing an absent id", {"add 1", "remove 2"}, {"", ""}, {}, 1},
        {"reset", {"add 1", "add 2", "reset"}, {"", "", ""}, {}, 0},
        {"delete without selection", {"delete"}, {"true"}, {}, 0},
        {"delete refreshes the list", {"add 1", "add 2", "delete"}, {"", "", "true"}, refresh, 0},
        {"export empties the selection", {"add 1", "export"}, {"", "true"}, {}, 0},
        {"export without selection", {"export"}, {"true"}, {}, 0},
        {"failed export keeps the selection",
         {"add 1", "add 2", "exportFails"},
         {"", "", "false"},
         {"exportFailed"},
         2},
        {"a favourite keeps the selection", {"add 1", "favorite 1"}, {"", "true"}, {}, 1},
        {"auto-extract keeps the selection", {"add 2", "autoExtract"}, {"", "true"}, {}, 1},
    };
    for (const Case &c : cases) {
        for (const bool real : {true, false}) {
            QTest::addRow("%s (%s)", c.name, real ? "controller" : "stand-in")
                << real << c.calls << c.results << c.events << c.selected;
        }
    }
}

void TestStandIns::behavesAsTheController()
{
    QFETCH(bool, real);
    // Each row gets a fresh folder, so the database and any export from one row never reach
    // another.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString folderUrl = QUrl::fromLocalFile(folder.path()).toString();
    // The "gone" child is never created here, which is what makes an export into it fail for the
    // real controller.
    const QString goneUrl = QUrl::fromLocalFile(folder.filePath("gone")).toString();
    if (!real) {
        StandInDokManager standIn;
        check(&standIn, folderUrl, goneUrl);
        return;
    }
    LogCapture quiet;
    {
        ProgramObjects program(new SerialPortCommunication(nullptr), folder.filePath("brindock.db"));
        program.db.init(folder.filePath("brindock.db"));
        // Stores two ventilations, which the cases refer to by the ids 1 and 2.
        QCOMPARE(storeVentilations(&program.db, 2), 2);
        check(&program.dokManager, folderUrl, goneUrl);
        program.db.close();
        program.talvik.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

template <class Controller>
void TestStandIns::check(Controller *controller, const QString &folderUrl, const QString &goneUrl)
{
    // QFETCH reads the current row even from this helper, so both controller types share one body.
    QFETCH(QStringList, calls);
    QFETCH(QStringList, results);
    QFETCH(QStringList, events);
    QFETCH(int, selected);
    QStringList emitted;
    // Declared after emitted, so it is destroyed first and its connections go before the list they
    // append to.
    QObject listening;
    recordSignals(controller, &listening, emitted);
    QStringList returned;
    for (const QString &call : calls)
        returned.append(perform(controller, call, folderUrl, goneUrl));
    QCOMPARE(returned, results);
    QCOMPARE(emitted, events);
    // The selection is checked only once, after every call in the row has run.
    QCOMPARE(controller->getVentilationNumberSelected(), selected);
}

// What the screens rely on of the driver: the slots they call and the signals they then wait for,
// which the QML tests emit on the stand-in by hand. The calls go by name, as QML makes them, to the
// stand-in and to the real driver against the simulated device; the real driver emits, of the
// signals the stand-in offers, exactly those.
void TestStandIns::answersAsTheDriver_data()
{
    QTest::addColumn<QByteArrayList>("calls");
    QTest::addColumn<int>("refusals"); // frames the device answers with a refusal
    QTest::addColumn<QByteArrayList>("awaited");
    QTest::addColumn<QByteArray>("until"); // the real driver's signal that ends the story

    // Both refusal rows expect this signal alone.
    const QByteArray failed = "talvikCommunicationFailed()";
    QTest::newRow("diagnostic mode on")
        << QByteArrayList{"sendDiagnosticOn"} << 0 << QByteArrayList{"enablingDiagnosticModeSent()"}
        << QByteArray("enablingDiagnosticModeSent()");
    QTest::newRow("diagnostic mode off")
        << QByteArrayList{"sendDiagnosticOff"} << 0 << QByteArrayList{"disablingDiagnosticModeSent()"}
        << QByteArray("disablingDiagnosticModeSent()");
    QTest::newRow("diagnostic mode refused")
        << QByteArrayList{"sendDiagnosticOn"} << 2 << QByteArrayList{failed} << failed;
    // The screens see a download only through the controller until the erase is confirmed.
    QTest::newRow("download") << QByteArrayList{"extractVentilations"} << 0 << QByteArrayList{}
                              << QByteArray("ventilationsExtracted(const QByteArray*)");
    // The refused rows end on the failure signal, and only that one reaches the screens.
    QTest::newRow("download refused")
        << QByteArrayList{"extractVentilations"} << 2 << QByteArrayList{failed} << failed;
}

void TestStandIns::answersAsTheDriver()
{
    QFETCH(QByteArrayList, calls);
    QFETCH(int, refusals);
    QFETCH(QByteArrayList, awaited);
    QFETCH(QByteArray, until);

    const QList<QByteArray> screenSignals = ownSignals(StandInTalvik::staticMetaObject);
    for (const QByteArray &signature : awaited)
        QVERIFY2(screenSignals.contains(signature), signature.constData());
    StandInTalvik standIn;
    QStringList names;
    for (const QByteArray &call : calls) {
        // Each call is made by bare name through the meta-object, as QML does, and must exist as
        // an invokable slot.
        QVERIFY2(QMetaObject::invokeMethod(&standIn, call.constData()), call.constData());
        names.append(QString::fromLatin1(call));
    }
    QCOMPARE(standIn.callNames(), names);

#ifdef STANDINS_WITH_DEVICE
    LogCapture quiet;
    Driver d;
    d.device.setMemory(makeDemoMemory(2));
    d.startDiscovered();
    // A failed check inside startDiscovered does not return from this function, so it stops here.
    if (QTest::currentTestFailed())
        return;
    // The fault is injected only after discovery, so the refused frames fall on the command under
    // test.
    if (refusals > 0)
        d.device.injectFault(SimulatedFault::Refusal, refusals);
    SignalLog emitted(&d.talvik, screenSignals);
    // The string form of QSignalSpy expects the signature prefixed with "2", the code Qt's
    // SIGNAL() macro adds.
    QSignalSpy ended(&d.talvik, ("2" + until).constData());
    QVERIFY(ended.isValid());
    for (const QByteArray &call : calls)
        QVERIFY2(QMetaObject::invokeMethod(&d.talvik, call.constData()), call.constData());
    // Waits until the real driver emits the signal that ends the row.
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), longWait);
    // A PING answered afterwards: whatever the story still had to emit has come.
    bool pingAnswered = false;
    connect(d.codec, &SerialPortCommand::commandReceived, &emitted,
            [&pingAnswered](int command) { pingAnswered = pingAnswered || command == COMMAND_PING; });
    d.talvik.ping();
    QTRY_VERIFY_WITH_TIMEOUT(pingAnswered, longWait);
    // Order counts; for the download row the real driver must emit none of the screen signals.
    QCOMPARE(emitted.noted, awaited);
#else
    QSKIP("the real driver needs a pseudo-terminal for the simulated device");
#endif
}

// Runs with a QCoreApplication only, as no window is needed.
QTEST_GUILESS_MAIN(TestStandIns)
#include "tst_standins.moc"
