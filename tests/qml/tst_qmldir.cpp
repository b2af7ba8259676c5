#include <QFile>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(contentPlugin)
Q_IMPORT_QML_PLUGIN(BrindockPlugin)

namespace {

// The lines of a qmldir file, without the empty line the tooling ends it with.
QStringList qmldirLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot open ") + fileName};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestQmldir : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void TestQmldir::lines_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("expected");

    // The start module is built into the start-up library: its qmldir is read where the build wrote it.
    QTest::newRow("Main") << QStringLiteral(MAIN_QMLDIR)
                          << QStringList{"module Main", "typeinfo VelmoraQuorix.qmltypes", "prefer :/Main/"};
    QTest::newRow("content")
        << ":/content/qmldir"
        << QStringList{"module content",
                       "linktarget contentplugin",
                       "optional plugin contentplugin",
                       "classname contentPlugin",
                       "typeinfo content.qmltypes",
                       "prefer :/content/",
                       "App 1.0 App.qml",
                       "Screen01 1.0 Screen01.ui.qml",
                       "MainView 1.0 MainView.qml",
                       "MainMenu 1.0 MainMenu.qml",
                       "MainMenuButton 1.0 MainMenuButton.ui.qml",
                       "DeviceBox 1.0 DeviceBox.qml",
                       "DiagnosticDialog 1.0 DiagnosticDialog.qml",
                       "ActionButton 1.0 VentilationsViews/ActionButton.qml",
                       "FavoriteButton 1.0 VentilationsViews/FavoriteButton.qml",
                       "VentilationCard 1.0 VentilationsViews/VentilationCard.qml",
                       "VentilationCheckBoxItem 1.0 VentilationsViews/VentilationCheckBoxItem.qml",
                       "VentilationsFilters 1.0 VentilationsViews/VentilationsFilters.qml",
                       "VentilationsList 1.0 VentilationsViews/VentilationsList.qml",
                       "VentilationsTools 1.0 VentilationsViews/VentilationsTools.qml",
                       "VentilationsView 1.0 VentilationsViews/VentilationsView.qml",
                       "PaginationButton 1.0 VentilationsViews/PaginationButton.qml",
                       "InfosView 1.0 InfosViews/InfosView.qml",
                       "InfosButton 1.0 InfosViews/InfosButton.ui.qml",
                       "SettingsView 1.0 SettingsViews/SettingsView.qml",
                       "VentilationListHeader 1.0 VentilationsViews/VentilationListHeader.qml",
                       "VentilationCardItem 1.0 VentilationsViews/VentilationCardItem.qml",
                       "FocusFrame 1.0 FocusFrame.qml"};
    QTest::newRow("Brindock") << ":/Brindock/qmldir"
                              << QStringList{"module Brindock",
                                             "linktarget Brindockplugin",
                                             "optional plugin Brindockplugin",
                                             "classname BrindockPlugin",
                                             "typeinfo Brindock.qmltypes",
                                             "prefer :/Brindock/",
                                             "singleton Constants 1.0 Constants.qml"};
}

void TestQmldir::lines()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, expected);
    QCOMPARE(qmldirLines(fileName), expected);
}

QTEST_GUILESS_MAIN(TestQmldir)
#include "tst_qmldir.moc"
