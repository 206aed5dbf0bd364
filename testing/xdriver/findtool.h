#pragma once

#include <QString>

// The full path of an outside program; empty when it is not installed, with *error naming the
// program and the Debian package that brings it.
QString findTool(const QString &program, const QString &package, QString *error);
