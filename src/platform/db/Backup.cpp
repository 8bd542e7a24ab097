#include "platform/db/Backup.h"

#include "platform/core/Motivo.h"
#include "platform/db/Database.h"
#include "platform/db/Engine.h"
#include "platform/db/Error.h"
#include "platform/db/FirebirdStatus.h"

#include <QFileDevice>
#include <QSaveFile>

#include <cerrno>

namespace db {

namespace {

void AddText(QByteArray &buffer, char item, const QByteArray &value, bool wide)
{
    buffer.append(item);
    if (wide) {
        buffer.append(char(value.size() & 0xff));
        buffer.append(char((value.size() >> 8) & 0xff));
    } else {
        buffer.append(char(value.size()));
    }
    buffer.append(value);
}

// Why the copy could not be written, in Italian ("il disco è pieno"). A write cut short by a full
// disk sets no error on the device, so the system's code, read right after the call, says why.
QString MotivoScrittura(const QFileDevice &file, int codice)
{
    const QString messaggio = QStringLiteral("impossibile scrivere il file %1").arg(file.fileName());
    if (codice != 0) return io::ConMotivo(messaggio, qt_error_string(codice), io::CausaDiErrno(codice));
    return io::ConMotivo(messaggio, file.errorString());
}

// Whether the status vector holds the given error code among its messages.
bool Contiene(const ISC_STATUS *status, ISC_STATUS codice)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS tipo = *p++;
        if (tipo == isc_arg_gds && *p == codice) return true;
        p += tipo == isc_arg_cstring ? 2 : 1; // a counted string takes its length and its text
    }
    return false;
}

// The services manager that holds the database, and the database's name as that manager knows
// it: an embedded file is served by this process's engine, a server's by the server.
struct Servizio {
    QByteArray manager, database;
};

Servizio ServizioDi(const Alias &alias)
{
    if (alias.IsEmbedded()) return {"service_mgr", alias.ResolvedDatabase().toUtf8()};
    const QString database = alias.ResolvedDatabase();
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    return {(database.left(colon) + QStringLiteral(":service_mgr")).toUtf8(),
            database.mid(colon + 1).toUtf8()};
}

class Collegamento {
public:
    Collegamento(const Alias &alias, const QString &nome) : m_nome(nome)
    {
        const Servizio servizio = ServizioDi(alias);
        m_database = servizio.database;
        QByteArray options;
        options.append(char(isc_spb_version));
        options.append(char(isc_spb_current_version));
        AddText(options, isc_spb_user_name,
                (alias.user.isEmpty() ? QStringLiteral("SYSDBA") : alias.user).toUtf8(), false);
        if (!alias.password.isEmpty()) AddText(options, isc_spb_password, alias.password.toUtf8(), false);
        ISC_STATUS_ARRAY status;
        const bool attached = isc_service_attach(status, 0, servizio.manager.constData(), &m_handle,
                                                 ushort(options.size()), options.constData()) == 0;
        if (alias.IsEmbedded()) KeepEngineLoaded();
        if (!attached) Fallita(status);
    }
    ~Collegamento()
    {
        ISC_STATUS_ARRAY status;
        if (m_handle) isc_service_detach(status, &m_handle);
    }
    Collegamento(const Collegamento &) = delete;
    Collegamento &operator=(const Collegamento &) = delete;

    [[noreturn]] void Fallita(const ISC_STATUS *status) const
    {
        // The embedded engine holds a database for one program at a time: the copy of a company
        // open in another program is made from that program.
        if (Contiene(status, isc_already_opened)) {
            qWarning("%s", qPrintable(FirebirdStatusText(status)));
            Fallita(QStringLiteral("il database è aperto da un altro programma su questo computer: fare la "
                                   "copia con \"Sicurezza Dati\" dal programma aperto, oppure chiuderlo e "
                                   "ripetere la copia."));
        }
        const QString testo = FirebirdStatusText(status);
        QString motivo = ServerTextInItalian(testo);
        // After "non riuscita:" the Italian reason goes on the sentence.
        if (motivo != testo && !motivo.isEmpty()) motivo[0] = motivo[0].toLower();
        Fallita(motivo);
    }
    [[noreturn]] void Fallita(const QString &motivo) const
    {
        throw Error(
            QStringLiteral("Copia di sicurezza del database %1 non riuscita: %2").arg(m_nome, motivo));
    }

    // The backup, written to this side as the server produces it.
    void Copia(QFileDevice &uscita)
    {
        QByteArray richiesta;
        richiesta.append(char(isc_action_svc_backup));
        AddText(richiesta, isc_spb_dbname, m_database, true);
        AddText(richiesta, isc_spb_bkp_file, "stdout", true);
        ISC_STATUS_ARRAY status;
        if (isc_service_start(status, &m_handle, nullptr, ushort(richiesta.size()), richiesta.constData()))
            Fallita(status);
        const char daLeggere[] = {isc_info_svc_to_eof};
        const char inCorso[] = {isc_info_svc_running};
        QByteArray risposta(32000, Qt::Uninitialized);
        for (;;) {
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof daLeggere, daLeggere,
                                  ushort(risposta.size()), risposta.data()))
                Fallita(status);
            qsizetype letti = 0;
            const char *p = risposta.constData();
            const char *fine = p + risposta.size();
            while (p < fine && *p != isc_info_end) {
                const char voce = *p++;
                if (voce != isc_info_svc_to_eof) break;
                const int n = int(isc_vax_integer(p, 2));
                p += 2;
                if (n > 0) {
                    errno = 0;
                    if (uscita.write(p, n) != n) Fallita(MotivoScrittura(uscita, errno));
                }
                letti += n;
                p += n;
            }
            if (letti > 0) continue;
            // Nothing came: either the server is still preparing, or the backup is over.
            char stato[16] = {};
            if (isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof inCorso, inCorso,
                                  sizeof stato, stato))
                Fallita(status);
            if (stato[0] == isc_info_svc_running && isc_vax_integer(stato + 1, 4) == 0) break;
        }
    }

private:
    QString m_nome;
    QByteArray m_database;
    isc_svc_handle m_handle = 0;
};

} // namespace

void BackupDatabase(const Alias &alias, QFileDevice &uscita)
{
    if (alias.engine != Engine::Firebird)
        throw Error(QStringLiteral("L'alias %1 non è un database Firebird").arg(alias.name));
    Collegamento collegamento(alias, alias.name);
    collegamento.Copia(uscita);
}

void BackupDatabase(const Alias &alias, const QString &file)
{
    QSaveFile uscita(file);
    // Unbuffered: a failed write is seen, with its cause, on the call that made it.
    if (!uscita.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Copia di sicurezza del database %1 non riuscita: %2")
                        .arg(alias.name, MotivoScrittura(uscita, 0)));
    BackupDatabase(alias, uscita);
    errno = 0;
    if (!uscita.commit())
        throw Error(QStringLiteral("Copia di sicurezza del database %1 non riuscita: %2")
                        .arg(alias.name, MotivoScrittura(uscita, errno)));
}

} // namespace db
