#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

// Records the calls a QML test makes on a stand-in and holds the values its slots return.
// Stand-ins derive from it, so their own meta-object holds only the interface they stand in for.
class CallRecorder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Every call in order, each as {"name": slot name, "arguments": [...]}.
    Q_INVOKABLE QVariantList calls() const { return recorded; }
    // The argument lists of the calls of one slot, in order.
    Q_INVOKABLE QVariantList callsOf(const QString &name) const;
    Q_INVOKABLE int callCount(const QString &name) const { return callsOf(name).size(); }
    // The names of all calls in order.
    Q_INVOKABLE QStringList callNames() const;
    Q_INVOKABLE void clearCalls() { recorded.clear(); }

    // What the slot of that name returns from now on.
    Q_INVOKABLE void setReturnValue(const QString &name, const QVariant &value) { returns[name] = value; }
    Q_INVOKABLE void resetReturnValues() { returns.clear(); }

signals:
    // After each recorded call.
    void called(const QString &name);

protected:
    void record(const QString &name, const QVariantList &arguments = {});
    QVariant returnValue(const QString &name, const QVariant &fallback) const
    {
        return returns.value(name, fallback);
    }

private:
    QVariantList recorded;
    QVariantMap returns;
};
