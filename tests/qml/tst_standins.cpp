#include "standindokmanager.h"
#include "standintalvik.h"
#include "talvik.h"
#include "tasksmanager.h"

#include <QMetaMethod>
#include <QtTest>

namespace {

struct MethodShape
{
    QMetaMethod::MethodType kind;
    QByteArray returnType;
    QList<QByteArray> parameterNames;
};

QMetaMethod findMethod(const QMetaObject &meta, const QByteArray &signature)
{
    const int index = meta.indexOfMethod(QMetaObject::normalizedSignature(signature.constData()));
    return index < 0 ? QMetaMethod() : meta.method(index);
}

// The signatures the stand-in declares itself, without those of the recorder it derives from.
QList<QByteArray> ownSignatures(const QMetaObject &meta)
{
    QList<QByteArray> signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Method)
            signatures.append(method.methodSignature());
    }
    return signatures;
}

} // namespace

class TestStandIns : public QObject
{
    Q_OBJECT

private slots:
    void sameShapeAsTheRealClass_data();
    void sameShapeAsTheRealClass();
    void coversTheQmlInterface_data();
    void coversTheQmlInterface();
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
    std::sort(own.begin(), own.end());
    std::sort(signatures.begin(), signatures.end());
    QCOMPARE(own, signatures);
}

QTEST_GUILESS_MAIN(TestStandIns)
#include "tst_standins.moc"
