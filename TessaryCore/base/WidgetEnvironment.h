#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace tessary {

// Values a container hands down to everything placed under it, found by walking up the parents.
// The value is held weakly: a lookup after it died finds nothing.
namespace environment {

template <class T>
void put(QObject* host, const char* key, T* value)
{
    host->setProperty(key, QVariant::fromValue(QPointer<QObject>(value)));
}

template <class T>
T* find(const QObject* from, const char* key)
{
    for (const QObject* o = from; o; o = o->parent()) {
        const QVariant v = o->property(key);
        if (v.isValid())
            return qobject_cast<T*>(v.value<QPointer<QObject>>().data());
    }
    return nullptr;
}

} // namespace environment

} // namespace tessary
