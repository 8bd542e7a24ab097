/*
 * Produces the period's movements per article and searches the purchases of a period for price
 * changes. StatisticaPeriodo builds a query whose price and supplier columns are computed row by
 * row; ScriviStatisticaPeriodo walks it once, collecting the same rows for a text file and for
 * STATMOV.dbf, and writes both at the end. CercaVariazioni is independent of that path: it follows
 * each article's purchase history backwards and returns the rows where the price differs, which
 * ScriviCarrelloVariazioni then puts into the local Carrello.
 */
#include "warehouse/StatistichePeriodo.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/DbfHeader.h"
#include "platform/io/DbfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <exception>

namespace warehouse {

namespace {

// A settings value that must be a whole number; 1 when it is not.
int Intero(const QVariant &valore)
{
    // Null and empty values fail the conversion as well, so they also give 1.
    bool ok = false;
    const int n = valore.toString().trimmed().toInt(&ok);
    return ok ? n : 1;
}

// The fields the period job fills in STATMOV.dbf, and their shape when the table is missing.
const QList<io::DbfCampo> &CampiStatMov()
{
    // The order and widths here shape a newly made table; one that exists keeps its own. The names
    // must match the keys ScriviStatisticaPeriodo puts in each row.
    static const QList<io::DbfCampo> campi{
        {QStringLiteral("PDV"), 'C', 4, 0},        {QStringLiteral("CODICE"), 'C', 20, 0},
        {QStringLiteral("DESCRIZ"), 'C', 40, 0},   {QStringLiteral("MARCA"), 'C', 40, 0},
        {QStringLiteral("ACQUISTI"), 'N', 15, 4},  {QStringLiteral("VENDITE"), 'N', 15, 4},
        {QStringLiteral("LISTINOIE"), 'N', 15, 4}, {QStringLiteral("GIACENZA"), 'N', 15, 4},
        {QStringLiteral("FAMIGLIA"), 'C', 25, 0},  {QStringLiteral("EAN"), 'C', 20, 0}};
    return campi;
}

// The fields of an existing STATMOV.dbf, checked to hold every column the job fills.
QList<io::DbfCampo> CampiEsistenti(const QString &percorso)
{
    // Returns the layout as found, with its own order, widths and extra columns, so that the
    // rewritten table keeps the shape of the old one. Names are compared without regard to case.
    const QList<io::DbfCampo> campi = io::ControllaDbf(percorso).campi;
    for (const io::DbfCampo &atteso : CampiStatMov()) {
        const bool presente = std::any_of(campi.begin(), campi.end(), [&](const io::DbfCampo &c) {
            return c.nome.compare(atteso.nome, Qt::CaseInsensitive) == 0;
        });
        if (!presente)
            throw db::Error(QStringLiteral("La tabella %1 non ha la colonna %2.")
                                .arg(QDir::toNativeSeparators(percorso), atteso.nome));
    }
    return campi;
}

// The address is that of the deposit whose number is in the MAGRIF setting; the company name comes
// from the settings and the dates from the period asked for.
TestataMovimenti Testata(db::Database &main, const PeriodoStatistica &periodo)
{
    TestataMovimenti testata;
    testata.azienda = app::Setting(QStringLiteral("USER_NAME"));
    testata.inizio = periodo.inizio;
    testata.fine = periodo.fine;
    // No deposit with the reference number: the address fields stay blank.
    QSqlQuery deposito =
        main.Run(QStringLiteral("select ubicazione, cap, citta, prov from depositi where num_mag=?"),
                 {app::SettingValue(QStringLiteral("MAGRIF")).toInt()});
    if (db::Avanti(deposito)) {
        testata.ubicazione = deposito.value(0).toString();
        testata.cap = deposito.value(1).toString();
        testata.citta = deposito.value(2).toString();
        testata.prov = deposito.value(3).toString();
    }
    return testata;
}

} // namespace

PeriodoStatistica PeriodoScelto(bool tutti, const QDate &inizio, const QDate &fine)
{
    // The query needs both bounds in any case, so "all movements" is a range wide enough to hold
    // them, and the two dates passed in are ignored.
    if (tutti) return {QDate(1, 1, 1), QDate(9999, 1, 1)};
    return {inizio, fine};
}

// Returns the query prepared but not opened. It belongs to `parent`; with a null parent the caller
// must delete it. `main` has to outlive it, since the computed columns read from that database for
// each row.
db::Query *StatisticaPeriodo(db::Database &main, const PeriodoStatistica &periodo, QObject *parent)
{
    auto *query = new db::Query(&main);
    query->setParent(parent);
    // The joins to reparti and iva are inner ones: an article without a department, or whose
    // department has no VAT rate, does not appear. The order is by department, sub-family and
    // description.
    query->SetSQL(QStringList{
        QStringLiteral("select a.cod_art,a.id_art,a.descriz,u.id_mis,i.ali_iva,r.id_rep,r.des_rep,a.id_sub,"
                       "sum(m.carico) as carico,sum(m.scarico) as scarico,sum(m.valore) as valore"),
        // The unit of measure is optional on an article: one without it is still in the file.
        QStringLiteral("from movimentato(:Inizio,:Fine) m join articoli a on m.cod_art=a.cod_art left join "
                       "misure u on u.cod_mis=a.cod_mis,iva i,reparti r"),
        QStringLiteral("where r.cod_rep=a.cod_rep and r.cod_iva=i.cod_iva"),
        QStringLiteral("group by cod_art,id_art,descriz,id_mis,ali_iva,id_rep,des_rep,id_sub"),
        QStringLiteral("order by id_rep,id_sub,descriz")});
    query->ParamByName(QStringLiteral("Inizio")).SetValue(periodo.inizio);
    query->ParamByName(QStringLiteral("Fine")).SetValue(periodo.fine);
    query->AddCalcField(QStringLiteral("LISTINO"), db::FieldType::Float);
    query->AddCalcField(QStringLiteral("FORNITORE"), db::FieldType::String, 40);

    // The label format's two lists, read once per run.
    int listino1 = 1, listino2 = 1;
    // When no format has the type set in ETICHETTA, both lists stay at 1.
    QSqlQuery formato = main.Run(QStringLiteral("select listino1,listino2 from formati where tipo=?"),
                                 {app::Setting(QStringLiteral("ETICHETTA"))});
    if (db::Avanti(formato)) listino1 = Intero(formato.value(0)), listino2 = Intero(formato.value(1));

    // The callback runs long after this function has returned. It captures by value, so the three
    // prepared reads are held through shared pointers: they live as long as the callback and are
    // prepared once for all rows.
    auto prezzo = std::make_shared<QSqlQuery>(
        main.Prepare(QStringLiteral("select pre from trovaprezzo(?, ?, ?, ?) where pre is not null")));
    auto acquisti =
        std::make_shared<QSqlQuery>(main.Prepare(QStringLiteral("execute procedure ACQUISTI(?, 1, ?)")));
    auto fornitore = std::make_shared<QSqlQuery>(
        main.Prepare(QStringLiteral("select nominativo from fornitori where cod_cli=?")));
    // Runs up to three reads for the row in hand. Each is finished before the next row executes it
    // again.
    query->OnCalcFields = [=](db::Dataset &ds) {
        const int codArt = ds.FieldByName(QStringLiteral("COD_ART")).AsInteger();
        const QDate oggi = QDate::currentDate();
        double listino = 0;
        db::Exec(*prezzo, {codArt, listino1, listino2, oggi});
        // The price found includes VAT and is brought back to the net: 122 at 22% gives 122 / 1.22
        // = 100. An article without a price gets 0, not null.
        if (db::Avanti(*prezzo))
            listino = prezzo->value(0).toDouble() /
                      ((100 + ds.FieldByName(QStringLiteral("ALI_IVA")).AsFloat()) / 100);
        prezzo->finish();
        ds.FieldByName(QStringLiteral("LISTINO")).SetAsFloat(listino);
        db::Exec(*acquisti, {codArt, oggi});
        const QVariant forn = db::Avanti(*acquisti) ? acquisti->value(3) : QVariant(); // FORN
        acquisti->finish();
        // With no supplier the parameter is null, which equals no code in SQL, so the read finds
        // nothing and the name stays empty.
        db::Exec(*fornitore, {forn});
        ds.FieldByName(QStringLiteral("FORNITORE"))
            .SetAsString(db::Avanti(*fornitore) ? fornitore->value(0).toString() : QString());
        fornitore->finish();
    };
    return query;
}

QString PercorsoStatMov(TDati &dati)
{
    // The table lives in the same folder as the local database file.
    const QFileInfo locale(dati.Database3->GetAlias().ResolvedDatabase());
    return locale.dir().filePath(QStringLiteral("STATMOV.dbf"));
}

// Everything is read into memory before either file is touched, so an error while reading leaves
// both as they were. The rows of an existing table are replaced, not added to. Errors go up to the
// caller as exceptions.
void ScriviStatisticaPeriodo(TDati &dati, const PeriodoStatistica &periodo, const QString &percorso,
                             const QString &statmov, const Avanzamento &avanzamento)
{
    db::Database &main = *dati.Database2;
    // The table is checked before anything is written, so that a bad one leaves no file.
    const QList<io::DbfCampo> campi = QFileInfo::exists(statmov) ? CampiEsistenti(statmov) : CampiStatMov();

    // Made without a parent, so the unique_ptr is its sole owner.
    std::unique_ptr<db::Query> righe(StatisticaPeriodo(main, periodo, nullptr));
    righe->Open();
    const int totale = righe->RecordCount();
    const QString pdv = app::Setting(QStringLiteral("MAGRIF")).trimmed();
    QSqlQuery ean = main.Prepare(QStringLiteral("execute procedure CODICEBARRE(?, 'EAN')"));

    QList<ArticoloMovimentato> articoli;
    QList<QVariantHash> tabella;
    int fatti = 0;
    for (righe->First(); !righe->Eof(); righe->Next()) {
        const auto campo = [&](const char *nome) -> db::Field & {
            return righe->FieldByName(QString::fromLatin1(nome));
        };
        ArticoloMovimentato a;
        a.codice = campo("ID_ART").AsString();
        a.descrizione = campo("DESCRIZ").AsString();
        a.unita = campo("ID_MIS").AsString();
        a.fornitore = campo("FORNITORE").AsString();
        a.carico = campo("CARICO").AsFloat();
        a.scarico = campo("SCARICO").AsFloat();
        a.valore = campo("VALORE").AsFloat();
        a.listino = campo("LISTINO").AsFloat();
        a.aliquota = campo("ALI_IVA").AsFloat();
        articoli << a;

        const int codArt = campo("COD_ART").AsInteger();
        db::Exec(ean, {codArt});
        // An article without an EAN code keeps its row, with that column blank.
        const QString codiceEan = db::Avanti(ean) ? ean.value(0).toString() : QString();
        ean.finish();
        // The table's names differ from the query's: MARCA takes the supplier, ACQUISTI the
        // quantity loaded, VENDITE the quantity unloaded and LISTINOIE the price without VAT. The
        // stock is not limited to the period's figures but asked of `dati` article by article.
        tabella << QVariantHash{{QStringLiteral("PDV"), pdv},
                                {QStringLiteral("CODICE"), a.codice},
                                {QStringLiteral("DESCRIZ"), a.descrizione},
                                {QStringLiteral("MARCA"), a.fornitore},
                                {QStringLiteral("ACQUISTI"), a.carico},
                                {QStringLiteral("VENDITE"), a.scarico},
                                {QStringLiteral("LISTINOIE"), a.listino},
                                {QStringLiteral("GIACENZA"), dati.Giacenza(codArt)},
                                {QStringLiteral("FAMIGLIA"), campo("DES_REP").AsString()},
                                {QStringLiteral("EAN"), codiceEan}};
        // The progress covers the reading alone, so it reaches its total before the files are
        // written.
        if (avanzamento) avanzamento(++fatti, totale);
    }

    // The new table is laid out under a temporary name first: a value it refuses leaves both
    // files as they were. It takes its name once the text file is written.
    std::unique_ptr<io::DbfWriter> scrittore = io::DbfWriter::Create(statmov, campi);
    for (const QVariantHash &riga : tabella)
        scrittore->Append(riga);
    ScriviFileMovimenti(percorso, Testata(main, periodo), articoli);
    // Must stay last: an exception from the text file then skips it, and the old table keeps its
    // name and content.
    scrittore->Commit();
}

// Lists, for each article bought in the period, the purchases at which the price differs from the
// one listed before, going back past the start of the period for something to compare with.
// Articles whose price did not move leave no rows. An exception ends the search without reaching
// the caller: the rows collected so far are kept, those of the article in hand included, and
// `errore` is set.
Variazioni CercaVariazioni(db::Database &main, const QDate &inizio, const QDate &fine,
                           const std::function<void(int, int, const QString &)> &avanzamento)
{
    Variazioni esito;
    try {
        QList<std::tuple<int, double, QString>> articoli;
        // The rate comes from the purchase row, so an article bought at two VAT rates in the
        // period appears twice and is searched once for each.
        QSqlQuery acquistati = main.Run(
            QStringLiteral(
                "select distinct m.codicearticolo,i.ali_iva,a.id_Art from magazzino m,fatture f,codmag c,iva "
                "i,articoli a "
                "where f.soggetto='Fornitori' and m.serieprima=f.serieprima and c.id_mag=m.id_mag and "
                "m.cod_iva=i.cod_iva and codicearticolo<>0 and m.unitarioie<>0 and c.causale='Acquisto' and "
                "f.datacons>=? and f.datacons<=? and a.cod_art=m.codicearticolo"),
            {inizio, fine});
        while (db::Avanti(acquistati))
            articoli.append({acquistati.value(0).toInt(), acquistati.value(1).toDouble(),
                             acquistati.value(2).toString()});

        // Reaches back without a lower limit; the loop decides where to stop, and its test on the
        // date relies on varacq giving the newest purchases first.
        QSqlQuery storia = main.Prepare(
            QStringLiteral("select dat,cast(val/qnt as numeric(14,4)) as prezzo,pun,nom,qnt from varacq(?) "
                           "where dat<=?"));
        QSqlQuery documento = main.Prepare(QStringLiteral(
            "select a.id_art,a.descriz,f.tipodoc,f.numdoc,f.datadoc,m.divisa from articoli a,fatture f,"
            "magazzino m where m.seriemag=? and m.serieprima=f.serieprima and m.codicearticolo=a.cod_art and "
            "(f.riferimentofattura=0 or f.riferimentofattura is null)"));
        int fatti = 0;
        for (const auto &[codice, aliquota, idArt] : articoli) {
            if (avanzamento) avanzamento(fatti, static_cast<int>(articoli.size()), idArt);
            // `elencati` counts the rows added for this article, `contati` also the purchases at
            // an unchanged price. As `ultimo` starts at 0, a first price of 0 is counted but not
            // listed.
            double ultimo = 0;
            int elencati = 0, contati = 0;
            db::Exec(storia, {codice, fine});
            while (db::Avanti(storia)) {
                const double prezzo = app::RoundHalfAwayFromZero(storia.value(1).toDouble(), 4);
                // Both sides are rounded to four decimals, so equal prices compare equal despite
                // being doubles.
                if (prezzo != ultimo) {
                    db::Exec(documento, {storia.value(2)});
                    // A purchase whose document is not found here, for instance one that refers to
                    // an invoice, is neither listed nor counted, and `ultimo` keeps the price
                    // before it.
                    if (db::Avanti(documento)) {
                        AcquistoVariato riga;
                        riga.codiceArticolo = codice;
                        riga.aliquota = aliquota;
                        riga.idArt = documento.value(0).toString();
                        riga.descrizione = documento.value(1).toString();
                        riga.tipoDoc = documento.value(2).toString();
                        riga.numDoc = documento.value(3).toString();
                        riga.dataDoc = documento.value(4).toDate();
                        riga.divisa = documento.value(5).toString();
                        riga.fornitore = storia.value(3).toString();
                        riga.prezzo = prezzo;
                        riga.quantita = storia.value(4).toDouble();
                        esito.righe << riga;
                        ultimo = prezzo;
                        ++elencati;
                        ++contati;
                    }
                    documento.finish();
                } else {
                    ++contati;
                }
                // One purchase before the period is needed as a comparison, hence the two
                // conditions. With a period from 1 March, prices 5 in March and 4 in February stop
                // here with two rows listed; 5 and 5 also stop here, with one listed and two
                // counted.
                if (storia.value(0).toDate() < inizio && contati >= 2) break;
            }
            storia.finish();
            // A single listed price means no change. That row is the last one added, since
            // articles are handled one after another, so removing the last takes out the right
            // one.
            if (elencati == 1)
                esito.righe.removeLast();
            else if (elencati >= 2)
                ++esito.variati;
            ++fatti;
        }
        if (avanzamento) avanzamento(fatti, static_cast<int>(articoli.size()), QString());
    } catch (const std::exception &) {
        esito.errore = QStringLiteral(
            "Errore durante l'elaborazione dei dati . La stampa potrebbe non essere completa.");
    }
    return esito;
}

// Replaces the whole content of Carrello in one transaction; an empty list leaves it empty.
void ScriviCarrelloVariazioni(db::Database &local, const QList<AcquistoVariato> &righe)
{
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("delete from Carrello"));
    QSqlQuery inserisci = local.Prepare(QStringLiteral(
        "insert into Carrello (CodiceArticolo, Cod_Iva, Id_Art, Descriz, TipoDoc, DataDoc, NumDoc, Note, "
        "Divisa, UnitarioIE, Quantita) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Some columns carry other data than their names suggest: Cod_Iva takes the VAT rate, Note the
    // supplier's name and UnitarioIE the purchase price. The values must stay in the order of the
    // column list above.
    for (const AcquistoVariato &r : righe)
        db::Exec(inserisci, {r.codiceArticolo, r.aliquota, r.idArt, r.descrizione, r.tipoDoc, r.dataDoc,
                             r.numDoc, r.fornitore, r.divisa, r.prezzo, r.quantita});
    transazione.Commit();
}

} // namespace warehouse
