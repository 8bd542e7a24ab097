#include "platform/io/DialUp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <stdexcept>

namespace io {

namespace {

[[noreturn]] void Fallito(const QString &messaggio)
{
    throw std::runtime_error(messaggio.toStdString());
}

// An entry goes to the program as one argument; one that looks like an option or a path is not
// the name of a peer.
void ControllaVoce(const QString &voce)
{
    if (voce.startsWith(QLatin1Char('-')) || voce.contains(QLatin1Char('/')) ||
        voce.contains(QLatin1String("..")))
        Fallito(QStringLiteral("Connessione %1 non valida.").arg(voce));
}

// Starts the program directly (no shell) and waits for it to end.
void Esegui(const QString &programma, const QStringList &argomenti, int timeoutMs)
{
    QProcess processo;
    processo.setProgram(programma);
    processo.setArguments(argomenti);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start();
    if (!processo.waitForStarted())
        Fallito(QStringLiteral("Impossibile avviare %1: %2").arg(programma, processo.errorString()));
    if (!processo.waitForFinished(timeoutMs)) {
        processo.kill();
        processo.waitForFinished();
        Fallito(QStringLiteral("%1 non ha risposto in tempo.").arg(programma));
    }
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        Fallito(QStringLiteral("%1 terminato con errore %2: %3")
                    .arg(programma)
                    .arg(processo.exitCode())
                    .arg(QString::fromLocal8Bit(processo.readAll()).trimmed()));
}

} // namespace

QStringList DialUp::Voci() const
{
    return QDir(cartellaPeers).entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
}

bool DialUp::Connesso() const
{
    const QDir interfacce(cartellaInterfacce);
    for (const QString &nome :
         interfacce.entryList({QStringLiteral("ppp*")}, QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QFile stato(interfacce.filePath(nome + QStringLiteral("/operstate")));
        if (!stato.open(QIODevice::ReadOnly)) continue;
        const QByteArray valore = stato.readAll().trimmed();
        // A point-to-point link reports "unknown" while it carries traffic.
        if (valore == "up" || valore == "unknown") return true;
    }
    return false;
}

void DialUp::Componi(const QString &voce, int timeoutMs)
{
    ControllaVoce(voce);
    QDeadlineTimer scadenza(timeoutMs);
    Esegui(programmaPon, voce.isEmpty() ? QStringList() : QStringList{voce}, timeoutMs);
    // pon returns once pppd is started; the link comes up when the peer answers.
    while (!Connesso()) {
        if (scadenza.hasExpired())
            Fallito(QStringLiteral("Connessione a %1 non riuscita nel tempo previsto.").arg(voce));
        QThread::msleep(quint64(qMin<qint64>(100, qMax<qint64>(1, scadenza.remainingTime()))));
    }
}

void DialUp::Riaggancia(const QString &voce)
{
    ControllaVoce(voce);
    Esegui(programmaPoff, voce.isEmpty() ? QStringList{QStringLiteral("-a")} : QStringList{voce}, 30000);
}

} // namespace io
