/*
 * Builds a small seeded company for each import test, and the input files the tests feed to the
 * importer. SetUp makes the databases, hangs a data module on them and publishes it through the
 * global Dati, then writes the seed rows and settings; TearDown undoes this in an order that keeps
 * Dati valid while windows close. Seeds and checks of the company go through m_observer, while the
 * code under test works through m_dati's own connections. The file builders write under m_files
 * and return the path, ready to be put into the import options.
 */
#include "ImportaFixture.h"

#include "app/Session.h"
#include "datamodel/SchemaScripts.h"
#include "platform/db/Alias.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Schema.h"
#include "platform/io/DbfWriter.h"
#include "support/DataModule.h"

#include <QDir>
#include <QFile>

namespace test {

// The order matters: Setting() and the Preferiti edit need m_dati connected and its datasets open,
// so a derived fixture must call this before seeding anything of its own.
void ImportaTest::SetUp()
{
    app::CurrentSession().Reset();
    m_observer = MakeCompany(CompanySchemaScripts());
    m_dati = std::make_unique<TDati>();
    Dati = m_dati.get();
    ConnectDataModule(*m_dati);
    m_dati->OpenPreferiti();
    test::ConnectSupport(*m_dati);
    // Rows come after the ones whose keys they carry, except the last: LISTFOR 30 names article
    // 99, which has no ARTICOLI row. Row 10 costs 10, so an import at 11 is a 10 percent change,
    // while row 20 starts from a price of 0.
    for (
        const char *sql : {
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (1, '22', 'Iva 22%', 22)",
            "INSERT INTO IVA (COD_IVA, ID_IVA, DES_IVA, ALI_IVA) VALUES (2, '10', 'Iva 10%', 10)",
            "INSERT INTO REPARTI (COD_REP, ID_REP, DES_REP, COD_IVA) VALUES (1, 'FER', 'Ferramenta', 1)",
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('EUR', 'Euro', 1, 2)",
            "INSERT INTO DIVISE (DIV, DESCRIZIONE, CAMBIO, DECIMALI) VALUES ('USD', 'Dollaro', 0.8, 2)",
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO, LISTINO) VALUES (1, 'F001', 'Bianchi "
            "Forniture', 5)",
            "INSERT INTO FORNITORI (COD_CLI, ID_CLI, NOMINATIVO) VALUES (2, 'F002', 'Verdi Utensili')",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE) VALUES (1, 'A1', 'Vecchio "
            "1', 1, 6)",
            "INSERT INTO ARTICOLI (COD_ART, ID_ART, DESCRIZ, COD_REP, CONFEZIONE, BLINDATO) VALUES (2, 'A2', "
            "'Vecchio 2', 1, 6, 'S')",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA, LOTTOMIN) "
            "VALUES (10, 1, 1, 'P1', '<Standard>', 10, 'EUR', 1)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA, LOTTOMIN) "
            "VALUES (20, 2, 1, 'P2', '<Standard>', 0, 'EUR', 1)",
            "INSERT INTO LISTFOR (COD_ALT, COD_ART, COD_FOR, ID_FOR, TIPOCODICE, PREZZOIE, DIVISA, LOTTOMIN) "
            "VALUES (30, 99, 1, 'P3', '<Standard>', 5, 'EUR', 1)",
        })
        Exec(QLatin1String(sql));
    Setting(QStringLiteral("DIVISA"), QStringLiteral("EUR"));
    Setting(QStringLiteral("LISTINOPUBBLICO"), 1);
    Setting(QStringLiteral("LISTINOTECNICO"), 2);
    Setting(QStringLiteral("DECIMALIPREZZO"), 2);
    // New LISTFOR keys follow this number: the first supplier code an import adds gets COD_ALT
    // 1001, clear of the seeded 10, 20 and 30.
    Setting(QStringLiteral("ALTERNATIVI"), 1000);
    for (const char *flag : {"IMPORTARTICOLI", "REGISTROACQUISTO", "AGGIORNALISTINO", "COLLEGALISTINI"})
        Setting(QLatin1String(flag), QStringLiteral("S"));
    for (const char *flag : {"GESTIONEAVANZATALISTINI", "VENDIPOS"})
        Setting(QLatin1String(flag), QStringLiteral("N"));
    db::Dataset &profilo = *m_dati->Preferiti;
    profilo.Edit();
    profilo.FieldByName(QStringLiteral("ALIQUOTAIVASTANDARD")).SetValue(2);
    profilo.Post();
    // Keeps just the latest progress report, so a test reads the final state from m_ultimo once
    // the import returns.
    m_interazione.avanzamento = [this](const outside::Avanzamento &a) { m_ultimo = a; };
}

void ImportaTest::TearDown()
{
    // Windows go first, while m_dati is still alive and Dati still points to it.
    CloseTopLevelWindows();
    m_dati.reset();
    Dati = nullptr;
    app::CurrentSession().Reset();
}

void ImportaTest::Exec(const QString &sql, const QVariantList &params)
{
    m_observer.varnetica->ExecSQL(sql, params);
}

// The column name is spliced into the statement because SQL cannot bind identifiers; the value is
// bound. The write goes through the observer, so Puntatori must be refreshed or the data module
// would keep showing the old setting.
void ImportaTest::Setting(const QString &column, const QVariant &value)
{
    m_observer.varnetica->ExecSQL(QStringLiteral("UPDATE PUNTATORI SET %1 = ?").arg(column), {value});
    m_dati->Puntatori->Refresh();
}

QVariant ImportaTest::Committed(const QString &sql, const QVariantList &params)
{
    return m_observer.varnetica->SelectValue(sql, params);
}

// Unlike Committed(), this reads through the data module's own Database4 connection.
QVariant ImportaTest::Catalogo(const QString &sql, const QVariantList &params)
{
    return m_dati->Database4->SelectValue(sql, params);
}

// Values given by the caller replace the defaults of the same key: Riga("P1") belongs to F001 and
// is described as "Prodotto P1", and passing FORNIT as F002 changes the supplier alone. Keys must
// match the DBF field names.
QVariantHash ImportaTest::Riga(const QString &codice, const QVariantHash &valori)
{
    QVariantHash riga;
    riga.insert(QStringLiteral("FORNIT"), QStringLiteral("F001"));
    riga.insert(QStringLiteral("CODICE"), codice);
    riga.insert(QStringLiteral("DESCRI"), QString(QStringLiteral("Prodotto ") + codice));
    for (auto it = valori.begin(); it != valori.end(); ++it)
        riga.insert(it.key(), it.value());
    return riga;
}

// With largo, the three code fields grow by 10 characters, CODICE from 20 to 30 for example, so a
// test can supply codes longer than the normal layout holds.
QString ImportaTest::Standard(const QList<QVariantHash> &righe, const QString &nome, bool largo)
{
    const int oltre = largo ? 10 : 0;
    const QString percorso = m_files.filePath(nome);
    QFile::remove(percorso);
    // Wide, the prices reach what an amount holds.
    auto numero = [oltre](const char *n, int larghezza = 12, int decimali = 3) {
        // Width 12 marks the price fields, which widen to 20; the discounts, 6 wide, stay as they
        // are. With 3 decimals and the point, that raises the whole part from 8 digits to 16.
        return io::DbfCampo{QLatin1String(n), 'N', larghezza == 12 && oltre > 0 ? 20 : larghezza, decimali};
    };
    auto testo = [](const char *n, int larghezza) {
        return io::DbfCampo{QLatin1String(n), 'C', larghezza, 0};
    };
    std::unique_ptr<io::DbfWriter> dbf = io::DbfWriter::Create(
        percorso, {testo("FORNIT", 10), testo("CODICE", 20 + oltre), testo("INTERNO", 17 + oltre),
                   testo("DESCRI", 40), testo("DESCRI2", 40), testo("COD_EDI", 10 + oltre),
                   testo("EDITORE", 40), testo("LIBRO", 1), numero("PREZZO"), numero("SC1LIST", 6, 2),
                   numero("SC2LIST", 6, 2), numero("ACQ"), numero("SC1ACQ", 6, 2), numero("SC2ACQ", 6, 2),
                   numero("PUB"), numero("TEC"), testo("MINIMO_ACQ", 8), testo("MINIMO_VEN", 8)});
    for (const QVariantHash &riga : righe)
        dbf->Append(riga);
    dbf->Commit();
    return percorso;
}

// Each row must hold supplier, code and EAN in that order, since at() requires the index to exist.
QString ImportaTest::Ean(const QList<QStringList> &righe, const QString &nome)
{
    const QString percorso = m_files.filePath(nome);
    QFile::remove(percorso);
    std::unique_ptr<io::DbfWriter> dbf =
        io::DbfWriter::Create(percorso, {io::DbfCampo{QStringLiteral("FORNITORE"), 'C', 10, 0},
                                         io::DbfCampo{QStringLiteral("CODICE"), 'C', 20, 0},
                                         io::DbfCampo{QStringLiteral("EAN"), 'C', 13, 0}});
    for (const QStringList &riga : righe)
        dbf->Append({{QStringLiteral("FORNITORE"), riga.at(0)},
                     {QStringLiteral("CODICE"), riga.at(1)},
                     {QStringLiteral("EAN"), riga.at(2)}});
    dbf->Commit();
    return percorso;
}

// The bytes are written without text translation, so encoding and line endings reach the importer
// exactly as given. The file closes when it goes out of scope, before the caller can use the path.
QString ImportaTest::Testo(const QByteArray &contenuto, const QString &nome)
{
    const QString percorso = m_files.filePath(nome);
    QFile file(percorso);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(contenuto);
    return percorso;
}

outside::OpzioniImporta ImportaTest::Opzioni(const QString &percorso, const QString &tracciato)
{
    outside::OpzioniImporta o;
    o.percorso = percorso;
    o.tracciato = tracciato;
    o.divisa = QStringLiteral("EUR");
    // A fixed day keeps results that depend on the date the same whenever the tests run.
    o.oggi = QDate(2026, 6, 15);
    return o;
}

} // namespace test
