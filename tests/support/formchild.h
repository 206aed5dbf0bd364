#pragma once

#include <QObject>
#include <QString>

// The widget or action of type T that a Designer form made under parent with the given object
// name. A test reaches the form through the names it gives its objects, as a user's tools do,
// not through the generated header; a form that lost or renamed the object ends the test
// program, naming what is missing, rather than handing a null pointer on.
template <typename T> T *formChild(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("%s has no %s named %s", parent->metaObject()->className(),
               T::staticMetaObject.className(), name);
    return child;
}
