#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "printing/ExportFiles.h"
#include "shell/CounterCheck.h"
#include "support/AziendaInUsoParti.h"
#include "support/DataModule.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <memory>

namespace test {

namespace {

// The files of a data folder that make the company: the default aliases, the workstation's own
// store and its scratch folder are made by the program at its start.
const QStringList &FileAzienda()
{
    static const QStringList files{QStringLiteral("db/Varnetica.fdb")};
    return files;
}

// Points the data folder at `home` while it lives, and back afterwards.
class CartellaDati {
public:
    explicit CartellaDati(const QString &home) : m_previous(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    }
    ~CartellaDati() { qputenv("XDG_DATA_HOME", m_previous); }
    CartellaDati(const CartellaDati &) = delete;
    CartellaDati &operator=(const CartellaDati &) = delete;

private:
    QByteArray m_previous;
};

// The data module of the build, set as the program's for its life: the registration paths read
// it. Whatever the process had before is put back.
class DatiDellaCostruzione {
public:
    DatiDellaCostruzione() : m_previous(Dati)
    {
        app::CurrentSession().Reset();
        Dati = &m_dati;
        ConnectDataModule(m_dati);
        OpenSettingsAndLists(m_dati);
    }
    ~DatiDellaCostruzione()
    {
        CloseTopLevelWindows();
        Dati = m_previous;
        app::CurrentSession().Reset();
    }
    DatiDellaCostruzione(const DatiDellaCostruzione &) = delete;
    DatiDellaCostruzione &operator=(const DatiDellaCostruzione &) = delete;
    TDati &dati() { return m_dati; }

private:
    TDati *m_previous;
    TDati m_dati;
};

void Costruisci()
{
    {
        Company company = MakeCompany(CompanySchemaScripts() + CompanyStartingSet());
    }
    DatiDellaCostruzione dati;
    in_uso::Costruzione c(dati.dati());
    in_uso::ScriviAnagrafiche(c);
    in_uso::RegistraDocumenti(c);
    in_uso::RegistraCassa(c);
    in_uso::RegistraContabilita(c);
    in_uso::RegistraAssistenza(c);
    in_uso::ImpostaNegozio(c);
    // Every key was taken from its counter: the program's own check finds none behind.
    for (const shell::CounterCheckResult &r : shell::VerificaPuntatori(dati.dati(), false))
        if (!r.ok) throw db::Error(QStringLiteral("Azienda in uso: contatore %1 indietro").arg(r.label));
}

// The finished company, built on the first call of the process.
std::unique_ptr<QTemporaryDir> home;

// The data folder of the finished company, built on the first call of the process.
QString CartellaCostruita()
{
    if (!home) {
        auto folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid()) throw db::Error(QStringLiteral("Cartella temporanea non disponibile"));
        {
            const CartellaDati cartella(folder->path());
            Costruisci();
        }
        home = std::move(folder);
    }
    return QDir(home->path()).filePath(QFileInfo(db::DataFolder()).fileName());
}

// The outbox of the copy: its folder in the data folder, named in the settings, with the PDF files
// of two printed documents under the names the print manager gives them.
void PostaInUscita(const QString &dataFolder, const QString &database)
{
    const QString cartella = QDir(dataFolder).filePath(QStringLiteral("Posta in uscita"));
    QDir().mkpath(cartella);
    const struct {
        QString destinatario, descrizione;
    } files[] = {
        {in_uso::kPostaCliente + QStringLiteral("#C#"), QStringLiteral("Fattura nr. 1 del 31/10/2026")},
        {in_uso::kPostaFornitore + QStringLiteral("#F#"), QStringLiteral("Ordine nr. 1 del 28/11/2026")},
    };
    for (const auto &f : files) {
        QPdfWriter pdf(
            printing::OutboxFile(cartella, f.destinatario, f.descrizione, printing::ExportKind::Pdf));
        QPainter pagina(&pdf);
        pagina.drawText(QPointF(200, 400), f.descrizione);
    }
    db::Alias alias;
    alias.name = QStringLiteral("AziendaInUsoCopia");
    alias.database = database;
    alias.user = QStringLiteral("SYSDBA");
    db::Database copia(alias.name);
    copia.SetAlias(alias);
    copia.Open();
    copia.ExecSQL(QStringLiteral("UPDATE PUNTATORI SET PathSMTP = ?"), {cartella});
}

} // namespace

QDate GiornoAziendaInUso()
{
    return in_uso::Costruzione::Giorno();
}

void RimuoviAziendaCostruita()
{
    home.reset();
}

void CreaAziendaInUso(const QString &dataFolder)
{
    const QDir from(CartellaCostruita());
    const QDir to(dataFolder);
    for (const QString &file : FileAzienda()) {
        const QString target = to.filePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(from.filePath(file), target))
            throw db::Error(QStringLiteral("Impossibile copiare %1 in %2").arg(file, dataFolder));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    PostaInUscita(dataFolder, to.filePath(QStringLiteral("db/Varnetica.fdb")));
    // The workstation's code tables live beside its local store (the default Local alias).
    in_uso::CodiciPostazione(to.filePath(QStringLiteral("Local")));
}

namespace in_uso {

Costruzione::Costruzione(TDati &d) : dati(d), main(*d.Database2) {}

void Costruzione::Exec(const QString &sql, const QVariantList &params)
{
    main.ExecSQL(sql, params);
}

QVariant Costruzione::Value(const QString &sql, const QVariantList &params)
{
    return main.SelectValue(sql, params);
}

int Costruzione::Chiave(const QString &nome) const
{
    const auto it = m_chiavi.find(nome);
    if (it == m_chiavi.end()) throw db::Error(QStringLiteral("Azienda in uso: chiave %1 mancante").arg(nome));
    return it.value();
}

QDate Costruzione::Giorno(int giorni)
{
    return QDate(2026, 11, 30).addDays(-giorni);
}

} // namespace in_uso

} // namespace test
