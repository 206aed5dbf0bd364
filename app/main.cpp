#include "core/application/applicationidentity.h"
#include "core/fonts/toolkitfontfolders.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(images);
    // Before the application object: Qt's font database must never read the installed fonts.
    ToolkitFontFolders::leaveOutInstalledFolders();
    QApplication app(argc, argv);
    setApplicationIdentity();
    MainWindow window;
    window.show();
    return app.exec();
}
