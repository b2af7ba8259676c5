#include "callrecorder.h"

QVariantList CallRecorder::callsOf(const QString &name) const
{
    QVariantList arguments;
    for (const QVariant &call : recorded) {
        const QVariantMap entry = call.toMap();
        if (entry.value("name").toString() == name)
            arguments.append(QVariant(entry.value("arguments")));
    }
    return arguments;
}

QStringList CallRecorder::callNames() const
{
    QStringList names;
    for (const QVariant &call : recorded)
        names.append(call.toMap().value("name").toString());
    return names;
}

void CallRecorder::record(const QString &name, const QVariantList &arguments)
{
    recorded.append(QVariantMap{{"name", name}, {"arguments", arguments}});
    emit called(name);
}
