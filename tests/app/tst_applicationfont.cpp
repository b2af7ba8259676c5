#include "applicationfont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QtTest>

class TestApplicationFont : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LOGGING_RULES", "default.debug=true"); }

private slots:
    void missingFontKeepsTheDefault();
    void fontOfTheProgramBecomesTheApplicationFont();
};

void TestApplicationFont::missingFontKeepsTheDefault()
{
    const QFont before = QGuiApplication::font();
    QTest::ignoreMessage(QtDebugMsg, "Failed to load font");
    installApplicationFont(":/content/fonts/absent.ttf");
    QCOMPARE(QGuiApplication::font(), before);
}

void TestApplicationFont::fontOfTheProgramBecomesTheApplicationFont()
{
    const QFont before = QGuiApplication::font();
    QTest::failOnWarning(QRegularExpression(".*"));
    installApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    const QFont font = QGuiApplication::font();
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(font.weight(), QFont::Normal);
    QCOMPARE(font.italic(), false);
    QVERIFY(font != before);
}

QTEST_MAIN(TestApplicationFont)
#include "tst_applicationfont.moc"
