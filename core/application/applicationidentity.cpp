/*
 * Sets process-wide Qt names from the product constants; a QSettings built without arguments takes
 * its location from them, so they must be set before it.
 */
#include "core/application/applicationidentity.h"

#include "core/application/product.h"
#include "core/application/version.h"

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
