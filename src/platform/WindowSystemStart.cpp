#include "WindowSystemStart.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

std::mutex Lock; // the platform may start threads of its own while it opens
bool Holding = false;
std::vector<HeldMessage> Held;
QtMessageHandler Previous = nullptr;
const char *ProgramName = "adcview";

// Qt's last word when no platform plugin could be opened (Qt 6: "... no Qt platform plugin could
// be initialized"; Qt 5: "... could not find or load the Qt platform plugin").
bool IsPlatformFailure(QtMsgType type, const QString &text) {
    return type == QtFatalMsg && text.contains(QLatin1String("Qt platform plugin"));
}

[[noreturn]] void CannotOpenWindow(const QString &reason) {
    const QByteArray line =
        QByteArray(ProgramName) + ": cannot open a window: " + reason.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Qt is half set up: no destructors, and no abort.
    std::_Exit(1);
}

QMessageLogContext ContextOf(const HeldMessage &message) {
    return QMessageLogContext(message.file.isNull() ? nullptr : message.file.constData(),
                              message.line,
                              message.function.isNull() ? nullptr : message.function.constData(),
                              message.category.isNull() ? nullptr : message.category.constData());
}

void HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    std::unique_lock<std::mutex> guard(Lock);
    if (!Holding) { // another thread's message after opened(): Qt's own handling
        guard.unlock();
        Previous(type, context, text);
        return;
    }
    if (IsPlatformFailure(type, text)) {
        std::vector<PlatformMessage> said;
        for (const HeldMessage &message : Held)
            said.push_back({QString::fromLatin1(message.category), message.text});
        if (const std::optional<QString> reason = CannotOpenWindowReason(said))
            CannotOpenWindow(*reason);
    }
    if (type != QtFatalMsg) {
        Held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                        QByteArray(context.category), context.line, text});
        return;
    }
    // Fatal for another reason, or left to Qt: everything as Qt shows it, then Qt aborts.
    Holding = false;
    std::vector<HeldMessage> messages;
    messages.swap(Held);
    guard.unlock();
    qInstallMessageHandler(Previous);
    for (const HeldMessage &message : messages)
        Previous(message.type, ContextOf(message), message.text);
    Previous(type, context, text);
}

} // namespace

WindowSystemStart::WindowSystemStart(const char *program) {
    ProgramName = program;
    // Where the user made warnings fatal, Qt aborts right after a held warning: hold nothing.
    if (qEnvironmentVariableIsSet("QT_FATAL_WARNINGS") ||
        qEnvironmentVariableIsSet("QT_FATAL_CRITICALS"))
        return;
    Holding = true;
    // Qt 6 hands back its default handler when none was installed.
    Previous = qInstallMessageHandler(HoldMessage);
}

WindowSystemStart::~WindowSystemStart() {
    opened();
}

void WindowSystemStart::opened() {
    std::vector<HeldMessage> messages;
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (!Holding)
            return;
        Holding = false;
        messages.swap(Held);
    }
    qInstallMessageHandler(Previous);
    for (const HeldMessage &message : messages)
        qt_message_output(message.type, ContextOf(message), message.text);
}
