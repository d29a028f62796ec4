#pragma once

#include <QObject>
#include <QtGlobal>

// The parent's child of that type and object name. A control that is not there ends the test
// program with its name, rather than a null pointer failing somewhere later.
template <typename T> T* Control(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(name);
    if (!child) {
        qFatal("no control %s", name);
    }
    return child;
}
