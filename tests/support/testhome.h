#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTest>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

// True when HOME, XDG_CONFIG_HOME and XDG_DATA_HOME are all folders made for tests: CMake puts
// a marker file into each folder it makes for a test's home, configuration and data, and a
// folder without it is somebody's real one. Otherwise
// writes one line to stderr naming the first that is not, and gives false: the tests clear and
// write the settings store and install fonts, and must never do it in a real home.
bool runsInTestHome();

// QTest::qExec, and then, when every case that ran passed but one or more skipped, the exit code
// QUIBRON_TEST_SKIP_CODE that CTest takes for a skipped test (SKIP_RETURN_CODE in
// tests/CMakeLists.txt). QtTest itself returns 0 for a skip, so that CTest would count it passed.
int runTests(QObject *testObject, int argc, char *argv[]);

// The test programs' main functions: QTEST_MAIN and QTEST_GUILESS_MAIN, with the home checked
// before the application (and with it anything that reads or writes settings) is built.
#define QUIBRON_TEST_MAIN_WITH(ApplicationClass, TestObject)                                       \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (!runsInTestHome())                                                                     \
            return 2;                                                                              \
        ApplicationClass app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return runTests(&tc, argc, argv);                                                          \
    }

#define QUIBRON_TEST_MAIN(TestObject) QUIBRON_TEST_MAIN_WITH(QApplication, TestObject)
#define QUIBRON_TEST_GUILESS_MAIN(TestObject) QUIBRON_TEST_MAIN_WITH(QCoreApplication, TestObject)
