/*
 * Produces a company filled by an update packet and hands out copies of its database file. The
 * first request copies the company in use, sends its packet to a temporary folder, receives it
 * into a newly made company and keeps the resulting file in costruita; later requests only copy
 * that file. Database files are copied once the connections opened here have been closed.
 */
#include "support/AziendaDaPacchetto.h"

#include "datamodel/SchemaScripts.h"
#include "exchange/Invia.h"
#include "exchange/Scarica.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "support/AziendaInUso.h"
#include "support/DataFolder.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace test {

namespace {

const QString kFile = QStringLiteral("db/Varnetica.fdb");

// The company built for the process, in a data folder of its own.
std::unique_ptr<QTemporaryDir> costruita;

void Costruisci(const QString &destinazione)
{
    QTemporaryDir pacchetto;
    if (!pacchetto.isValid()) throw db::Error(QStringLiteral("Cartella temporanea non disponibile"));
    const QString cartella = pacchetto.path() + QLatin1Char('/');
    // The packet is written before the receiver's folder is set up, so the sender's temporary
    // folder is already gone by then. The number 1 must match the one given to RiceviPacchetto.
    PacchettoAziendaInUso(cartella, 1);
    const TempDataFolder ricevente;
    {
        // The block closes the company's connections before its file is copied; ricevente outlives
        // it because the file lies in that folder.
        Company c = MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
        exchange::Scarico::OpzioniArticoli o;
        o.completo = true;
        exchange::RiceviPacchetto(*c.varnetica, *c.system, cartella, 1, o, GiornoAziendaInUso());
    }
    const QString da = QDir(ricevente.Path()).filePath(kFile);
    QDir().mkpath(QFileInfo(destinazione).absolutePath());
    if (!QFile::copy(da, destinazione))
        throw db::Error(QStringLiteral("Impossibile copiare %1 in %2").arg(da, destinazione));
}

} // namespace

QDate PacchettoDalGiorno()
{
    return QDate(2026, 1, 1);
}

void PacchettoAziendaInUso(const QString &cartella, int numero)
{
    const TempDataFolder mittente;
    CreaAziendaInUso(mittente.Path());
    {
        db::Alias alias;
        alias.name = QStringLiteral("AziendaInUsoMittente");
        alias.database = QDir(mittente.Path()).filePath(kFile);
        alias.user = QStringLiteral("SYSDBA");
        db::Database main(alias.name);
        main.SetAlias(alias);
        main.Open();
        exchange::OpzioniInvio o;
        o.numero = numero;
        o.cartella = cartella;
        o.dallaData = PacchettoDalGiorno();
        o.oggi = GiornoAziendaInUso();
        // The prefix is read from the sender's own database, so main must be open by now.
        o.prefissoIdTx = exchange::PrefissoIdTx(main);
        o.eanPlu = true;
        o.movimenti = true;
        exchange::Invia(main, o);
    }
}

void CreaAziendaDaPacchetto(const QString &dataFolder)
{
    if (!costruita) {
        auto cartella = std::make_unique<QTemporaryDir>();
        if (!cartella->isValid()) throw db::Error(QStringLiteral("Cartella temporanea non disponibile"));
        Costruisci(QDir(cartella->path()).filePath(kFile));
        // Kept only once the build has succeeded: if Costruisci throws, costruita stays empty and
        // the next call builds again.
        costruita = std::move(cartella);
    }
    const QString target = QDir(dataFolder).filePath(kFile);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy refuses to overwrite, so a company already in the folder is removed first.
    QFile::remove(target);
    if (!QFile::copy(QDir(costruita->path()).filePath(kFile), target))
        throw db::Error(QStringLiteral("Impossibile copiare l'azienda in %1").arg(dataFolder));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void RimuoviAziendaDaPacchettoCostruita()
{
    costruita.reset();
}

} // namespace test
