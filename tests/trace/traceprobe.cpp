#include "core/application/applicationidentity.h"
#include "trace/trace.h"

#include <QCoreApplication>

// Names the application as the real program does, then traces one ordinary and one reported
// line. Where those lines end up tells which settings the trace log was built with.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    trace(QStringLiteral("probe-n"), "ordinary", QStringLiteral("N"));
    trace(QStringLiteral("probe-r"), "reported", QStringLiteral("R"));
    return 0;
}
