#include "quicktestsetup.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <QtQuickTest/quicktest.h>
#include <algorithm>

namespace {

QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;
bool handlerInstalled = false;

void captureDebugLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        capturedLines.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QStringList TestEnvironment::logLines() const
{
    return capturedLines;
}

// Qt Test installs its own handler when the tests start; ours goes in front of it at the first
// clearLog().
void TestEnvironment::clearLog()
{
    if (!handlerInstalled) {
        previousHandler = qInstallMessageHandler(captureDebugLines);
        handlerInstalled = true;
    }
    capturedLines.clear();
}

void TestEnvironment::keyClick(QObject *window, int key)
{
    auto *target = qobject_cast<QWindow *>(window);
    if (!target) {
        qWarning("keyClick: not a window");
        return;
    }
    QTest::keyClick(target, Qt::Key(key));
}

bool TestEnvironment::waitForExposed(QObject *window)
{
    auto *target = qobject_cast<QWindow *>(window);
    return target && QTest::qWaitForWindowExposed(target);
}

namespace {

bool polishPending(const QQuickItem *item)
{
    if (QQuickTest::qIsPolishScheduled(item))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), polishPending);
}

} // namespace

bool TestEnvironment::waitForPolished(QQuickItem *item)
{
    return item && QTest::qWaitFor([item] { return !polishPending(item); });
}

QString TestEnvironment::shownIn(QObject *window, int x, int y, int width, int height)
{
    auto *target = qobject_cast<QQuickWindow *>(window);
    if (!target)
        return QString();
    const QImage shown =
        target->grabWindow().copy(x, y, width, height).convertToFormat(QImage::Format_ARGB32);
    if (shown.isNull())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int row = 0; row < shown.height(); ++row)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char *>(shown.constScanLine(row)), shown.width() * 4));
    return QString::fromLatin1(hash.result().toHex());
}

QString TestEnvironment::makeFolder(const QString &relativePath)
{
    const QString path = folders.filePath(relativePath);
    if (!folders.isValid() || !QDir().mkpath(path))
        return QString();
    return QUrl::fromLocalFile(path).toString();
}

QString TestEnvironment::styleName() const
{
    return QQuickStyle::name();
}

void TestEnvironment::openUrl(const QUrl &url)
{
    urls.append(url.toString());
    emit urlOpened(url.toString());
}

QuickTestSetup::QuickTestSetup()
{
    // The program's own controls configuration: Material, light.
    qputenv("QT_QUICK_CONTROLS_CONF", ":/qtquickcontrols2.conf");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_SCALE_FACTOR", "1");
}

void QuickTestSetup::applicationAvailable()
{
    const int id = QFontDatabase::addApplicationFont(":/content/fonts/_H_HelveticaNeueInterface.ttf");
    if (id == -1)
        qFatal("Failed to load font");
    QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(id).first()));
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &environment, "openUrl");
}

void QuickTestSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    // As the program's application engine: the style's own implementations of Qt's dialogs.
    new QQmlFileSelector(engine, engine);
    engine->addImportPath(":/");
    engine->rootContext()->setContextProperty("talvik", &talvik);
    engine->rootContext()->setContextProperty("dokManager", &dokManager);
    engine->rootContext()->setContextProperty("testEnvironment", &environment);
}

void QuickTestSetup::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}
