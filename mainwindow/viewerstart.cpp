#include "mainwindow/viewerstart.h"

#include "core/application/applicationidentity.h"
#include "core/fonts/toolkitfontfolders.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initImages()
{
    Q_INIT_RESOURCE(images);
}

int ViewerStart::run(int &argc, char **argv, const std::function<void(MainWindow &)> &beforeShow)
{
    initImages();
    // Before the application object: Qt's font database must never read the installed fonts.
    ToolkitFontFolders::leaveOutInstalledFolders();
    QApplication app(argc, argv);
    setApplicationIdentity();
    MainWindow window;
    if (beforeShow)
        beforeShow(window);
    window.show();
    return app.exec();
}
