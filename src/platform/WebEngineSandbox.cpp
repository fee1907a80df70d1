/*
 * Decides whether the web engine may be created. Only an effective uid of 0 gets a refusal text,
 * and only when neither the environment nor the arguments switch the sandbox off; that text names
 * the way to allow it.
 */
#include "platform/WebEngineSandbox.h"

namespace {

// Matches --no-sandbox only as a whole space-separated token, so a flag such as --no-sandbox-x
// does not count.
bool NamesNoSandbox(const QString& flags) {
    return flags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox"));
}

bool SandboxSwitchedOff(const QProcessEnvironment& environment, const QStringList& arguments) {
    // The engine itself only asks whether the variable is there, not what it holds.
    return environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"))
        || NamesNoSandbox(environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        || arguments.contains(QStringLiteral("--no-sandbox"));
}

} // namespace

QString WebEngineRefusal(unsigned effectiveUid, const QProcessEnvironment& environment,
                         const QStringList& arguments) {
    if (effectiveUid != 0 || SandboxSwitchedOff(environment, arguments))
        return {};
    return QStringLiteral(
        "kalvo-terminal: running as root, so the web pages are shown as plain addresses: the web "
        "engine's sandbox does not start for root. Run the terminal as a normal user, or set "
        "QTWEBENGINE_DISABLE_SANDBOX=1 to accept running it without the sandbox.");
}
