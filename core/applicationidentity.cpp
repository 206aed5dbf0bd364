/*
 * Hands Qt the product's identity; it has to run before a default-constructed QSettings, which
 * finds its store by these names.
 */
#include "applicationidentity.h"

#include "quibron.h"

#include <QCoreApplication>
#include <QGuiApplication>

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(productName);
    QCoreApplication::setOrganizationDomain(productWebAddress);
    QCoreApplication::setApplicationName(productName);
    QCoreApplication::setApplicationVersion(productVersion);
    QGuiApplication::setDesktopFileName(productId);
}
