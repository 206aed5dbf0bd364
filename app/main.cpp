#include "mainwindow.h"
#include "quibron.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(images);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(productName);
    QCoreApplication::setOrganizationDomain(productWebAddress);
    QCoreApplication::setApplicationName(productName);
    MainWindow window;
    window.show();
    return app.exec();
}
