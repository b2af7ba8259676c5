#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Tab goes from item to item in the order of their parent's children. A view that makes its
// items as they scroll into sight adds each one after the others; an item placed here before a
// sibling is reached by Tab before it.
class TabOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void placeBefore(QQuickItem *item, QQuickItem *sibling);
};
