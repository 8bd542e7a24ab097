#include "shell/Termination.h"

#include "platform/db/Engine.h"
#include "platform/report/EndRequest.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace shell {

namespace {

int signalDescriptor = -1;

sigset_t TerminationSignals()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    return held;
}

// A program started from here (the backup program, a viewer) keeps the signal mask across exec
// and would otherwise ignore the requests to end it.
void ReleaseSignalsInChild()
{
    const sigset_t held = TerminationSignals();
    pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

// Rolls back and detaches every connection of this thread, then lets the database client end
// whatever a statement still holds (a cursor's own transaction keeps an attachment open) before
// the process ends. Nothing returns to an event loop, so no form's code runs on the closed
// connections and no question is asked.
[[noreturn]] void EndProgram(int signal)
{
    ReportFailure(QStringLiteral("chiusura richiesta dal sistema (segnale %1)").arg(signal));
    db::ShutdownEngine();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ExitOk);
}

} // namespace

void BlockTerminationSignals()
{
    const sigset_t held = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    pthread_atfork(nullptr, nullptr, ReleaseSignalsInChild);
    signalDescriptor = signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalDescriptor < 0)
        ReportFailure(QStringLiteral("impossibile intercettare le richieste di chiusura"));
}

int TakeTerminationRequest()
{
    if (signalDescriptor < 0) return 0;
    signalfd_siginfo info{};
    if (read(signalDescriptor, &info, sizeof info) != ssize_t(sizeof info)) return 0;
    return int(info.ssi_signo);
}

void EndOnTerminationSignals()
{
    if (signalDescriptor < 0) return;
    auto *notifier =
        new QSocketNotifier(signalDescriptor, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        if (const int signal = TakeTerminationRequest()) EndProgram(signal);
    });
    rep::SetEndRequestCheck([] {
        if (const int signal = TakeTerminationRequest()) EndProgram(signal);
    });
}

} // namespace shell
