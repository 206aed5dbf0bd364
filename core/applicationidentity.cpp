#include "applicationidentity.h"

#include "quibron.h"

#include <QCoreApplication>

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(productName);
    QCoreApplication::setOrganizationDomain(productWebAddress);
    QCoreApplication::setApplicationName(productName);
}
