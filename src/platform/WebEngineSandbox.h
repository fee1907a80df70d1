#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The web engine's sandbox will not start for root and takes the whole process down with it. A
// terminal started as root keeps to the plain view unless its environment or command line has
// switched the sandbox off on purpose. Returns why the engine is not used, or an empty text when it
// may be created.
QString WebEngineRefusal(unsigned effectiveUid, const QProcessEnvironment& environment,
                         const QStringList& arguments);
