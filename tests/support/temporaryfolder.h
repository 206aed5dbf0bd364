#pragma once

#include <QTemporaryDir>
#include <QTest>

// Declares a fresh temporary folder, removed when the test function returns, and fails the
// function, saying why, when none can be made.
#define QUIBRON_TEMPORARY_FOLDER(folder)                                                           \
    QTemporaryDir folder;                                                                          \
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()))
