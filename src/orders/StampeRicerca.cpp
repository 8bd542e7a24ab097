/*
 * Prepares the data behind the prints made from the document search: loading lists, work sheets
 * with material and labour, labels and purchase costs. Data is read from Database2 and set down in
 * work tables of the local Database3, which hold just what one print needs. LeggiDocumento turns a
 * list row into the plain record that the loading list and the label reference use. CopiaDiLavoro
 * reserves and creates a private work table, and has to outlive the print that reads it.
 * AnnotaStampa writes in the other direction, adding a note to the document itself.
 */
#include "orders/StampeRicerca.h"

#include "app/Contesa.h"
#include "app/CopieInUso.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Italian.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QSqlQuery>
#include <QTime>

#include <cmath>

namespace orders {

namespace {

// Text columns may arrive as raw bytes, which are read as UTF-8; a null value gives an empty
// string.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// A table name cannot be bound as a parameter, so it is put into the SQL text as a quoted
// identifier.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double Arrotonda4(double valore)
{
    return std::round(valore * 10000.0) / 10000.0;
}

// The article rows of one document. Packaging, unit and department are joined from the left so
// that an article lacking one of them still reaches the list.
const QString kArticoliDocumento = QStringLiteral(
    "select a.id_art,a.descriz,i.id_imb,u.id_mis,a.formato,"
    "(m.colli*m.confezione+m.colliomaggio*m.confezioneomaggio) as ordinato,a.confezione,a.cod_rep,"
    "a.cod_art,m.unitarioie,a.posizione,m.seriemag,m.unitarioic,a.cod_edi,a.descriz2,a.p_corridoio,"
    "a.p_campo,a.p_sub,a.p_piano,r.id_rep,a.id_sub "
    "from magazzino m join articoli a on a.cod_art=m.codicearticolo "
    "left join imballi i on i.cod_imb=a.cod_imb left join misure u on u.cod_mis=a.cod_mis "
    "left join reparti r on r.cod_rep=a.cod_rep "
    "where m.serieprima=? order by m.seriemag");

// Pads to two digits: 7 gives "07", a null gives "00", and a longer number such as 123 is kept
// whole.
QString DueCifre(const QVariant &valore)
{
    return QStringLiteral("%1").arg(valore.toInt(), 2, 10, QLatin1Char('0'));
}

} // namespace

// Copies the current row without moving the list, so the caller must already stand on the wanted
// document.
DocumentoCercato LeggiDocumento(db::Dataset &lista)
{
    auto campo = [&lista](const char *nome) -> db::Field & { return lista.FieldByName(QLatin1String(nome)); };
    DocumentoCercato d;
    d.serieprima = campo("SERIEPRIMA").AsInteger();
    d.codice = campo("Codice").AsString();
    d.nominativo = campo("Nominativo").AsString();
    d.numero = campo("Numero").AsString();
    d.tipoDoc = campo("TIPODOC").AsString();
    d.documento = campo("DOCUMENTO").AsString();
    d.data = campo("DATADOC").AsDate();
    d.spesa1 = campo("SPESA1").AsFloat();
    return d;
}

// The first rule that applies wins: the cod_edi for books, even if empty, then the logistics
// coordinates, then the article's own position, and last the department code. With logistics,
// corridoio 3, campo 12, sub A and piano 1 give "03 12 A 01".
QString PosizioneCarico(const OpzioniCarico &opzioni, const QString &codEdi, const QVariant &corridoio,
                        const QVariant &campo, const QString &sub, const QVariant &piano,
                        const QString &posizione, int codRep)
{
    if (opzioni.gestioneLibri) return codEdi;
    if (opzioni.usaLogistica)
        return DueCifre(corridoio) + QLatin1Char(' ') + DueCifre(campo) + QLatin1Char(' ') + sub +
               QLatin1Char(' ') + DueCifre(piano);
    if (!posizione.trimmed().isEmpty()) return posizione;
    return QString::number(codRep);
}

// Refills Bordero and txcli from the chosen documents inside one transaction, committed only at
// the end. An article in two documents with 5 and 3 pieces becomes one row of 8, carrying the
// price and description of the later line.
void RiempiListaCarico(TDati &dati, const QList<DocumentoCercato> &documenti, const OpzioniCarico &opzioni)
{
    db::Database &local = *dati.Database3;
    db::Transaction transazione(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Bordero"));
    local.ExecSQL(QStringLiteral("DELETE FROM txcli"));
    QSqlQuery cliente = local.Prepare(QStringLiteral(
        "INSERT INTO txcli (Id_Cli, Nominativo, Validita, Estremi, Indirizzo) VALUES (?, ?, ?, ?, ?)"));
    QSqlQuery nuovo = local.Prepare(QStringLiteral(
        "INSERT INTO Bordero (Id_Art, Cod_Art, Descriz, Descriz2, Id_Imb, Id_Mis, Formato, Ordinato, "
        "Confezione, Cod_Rep, Posizione, UnitarioIE, Seriemag, Id_Rep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, "
        "?, ?, ?)"));
    // One row per article over every document, found by key as the lines come: the latest line
    // gives the article's values, the quantities add up. Written once all are read.
    QHash<int, QVariantList> righe;
    // A QHash has no order of its own; this list keeps the articles in the order they were first
    // met, for the writing below.
    QList<int> ordine;
    // The line key Seriemag is stored only for a single document; rows merged over several
    // documents get NULL.
    const bool unSolo = documenti.size() == 1;
    QSqlQuery &articoli = dati.Database2->CachedRead(kArticoliDocumento);
    for (const DocumentoCercato &d : documenti) {
        db::Exec(cliente, {d.codice, d.nominativo, d.data.isValid() ? QVariant(d.data) : QVariant(), d.numero,
                           d.tipoDoc});
        // Documents of the type named by modelloOrd are listed at the price without VAT, the
        // others at the price with it. An empty modelloOrd matches nothing.
        const bool prezziNetti = !opzioni.modelloOrd.isEmpty() && d.documento == opzioni.modelloOrd;
        db::Exec(articoli, {d.serieprima});
        while (db::Avanti(articoli)) {
            // The numbers are positions in the select list of kArticoliDocumento, so a column
            // added or moved there has to be followed here.
            auto v = [&articoli](int i) { return articoli.value(i); };
            const int codArt = v(8).toInt();
            const QString posizione = PosizioneCarico(opzioni, Testo(v(13)), v(15), v(16), Testo(v(17)),
                                                      v(18), Testo(v(10)), v(7).toInt());
            auto it = righe.find(codArt);
            // Read before the row is overwritten below, or the sum so far would be lost. Here 7 is
            // the place of Ordinato in the stored row, whose order is that of the INSERT.
            const double prima = it == righe.end() ? 0.0 : it->at(7).toDouble();
            if (it == righe.end()) {
                ordine << codArt;
                it = righe.insert(codArt, {});
            }
            *it = {Testo(v(0)),
                   codArt,
                   Testo(v(1)),
                   Testo(v(14)),
                   Testo(v(2)),
                   Testo(v(3)),
                   v(4).toInt(),
                   prima + v(5).toDouble(),
                   v(6).toDouble(),
                   v(7),
                   posizione,
                   prezziNetti ? v(9).toDouble() : v(12).toDouble(),
                   unSolo ? v(11) : QVariant(),
                   QString(Testo(v(19)) + Testo(v(20)))};
        }
        // Releases the shared statement so that it can be run again for the next document.
        articoli.finish();
    }
    for (int codArt : std::as_const(ordine))
        db::Exec(nuovo, righe.value(codArt));
    transazione.Commit();
}

// The text list takes precedence: gestioneLibri matters only without it, and stampaRidotta only
// with it.
int CodiceStampaCarico(bool listaTesto, bool gestioneLibri, bool stampaRidotta)
{
    if (listaTesto) return stampaRidotta ? 162 : 120;
    return gestioneLibri ? 132 : 117;
}

// The closing line break keeps notes added one after another on separate lines.
QString NotaStampa(const QDateTime &quando)
{
    return QStringLiteral("Stampato il ") + FormatDate(quando.date()) + QStringLiteral(" alle ore ") +
           quando.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("\r\n");
}

// Tries until the note is written or an error is final. A conflict that Contesa accepts is tried
// again; the first other error leads to one repair of the memo, and the next one is thrown on.
void AnnotaStampa(TDati &dati, int serieprima, const QDateTime &quando)
{
    db::Database &main = *dati.Database2;
    // The text is appended by the database itself, so notes already there are kept. COALESCE is
    // needed because joining text to a NULL memo would give NULL and lose the note.
    const QString sql =
        QStringLiteral("UPDATE FATTURE SET Memo = COALESCE(Memo, '') || ? WHERE serieprima = ?");
    // Built once outside the loop, so a later attempt still carries the time of the print.
    const QString nota = NotaStampa(quando);
    const auto annota = [&] {
        db::Transaction transazione(main, db::Transaction::Pending::CommitFirst);
        main.ExecSQL(sql, {nota, serieprima});
        transazione.Commit();
    };
    // Another workstation noting its own print of the document holds the row until its commit:
    // the note is written after it, never in its place nor twice.
    app::Contesa contesa(QStringLiteral("le note del documento"));
    bool riparato = false;
    for (;;) {
        try {
            annota();
            return;
        } catch (const db::Error &error) {
            if (contesa.Ancora(error)) continue;
            if (riparato) throw;
            // A memo that cannot be written is repaired once, then written again.
            dati.CorreggiMemo(serieprima);
            riparato = true;
        }
    }
}

// Both times must be readable, otherwise the error names the first one that is not. From 08:30 to
// 12:15 is 735 - 510 = 225 minutes; an end earlier than the start gives a negative number.
int MinutiTra(const QString &inizio, const QString &fine)
{
    const std::optional<int> da = MinutiDelGiorno(inizio);
    const std::optional<int> a = MinutiDelGiorno(fine);
    for (const auto &[ora, testo] : {std::pair{da, inizio}, std::pair{a, fine}})
        if (!ora) throw db::Error(QStringLiteral("'%1' non è un orario valido").arg(testo));
    return *a - *da;
}

// Creates an empty local table with the columns of a model table. The name is reserved first, so
// one already in use is refused before its table could be dropped.
CopiaDiLavoro::CopiaDiLavoro(db::Database &local, const QString &modello, const QString &nome)
    : m_local(local), m_nome(nome)
{
    if (!app::PrendiCopia(nome, this))
        throw db::Error(QStringLiteral("La tabella di lavoro %1 è in uso.").arg(nome));
    try {
        const QString ddl =
            local
                .SelectValue(
                    QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                    {modello})
                .toString();
        // Everything from the first bracket on is reused: "CREATE TABLE M (Id INTEGER)" yields
        // "(Id INTEGER)". A missing model gives empty text, hence no bracket. Rows and separately
        // created indexes of the model are not carried over.
        const qsizetype colonne = ddl.indexOf(QLatin1Char('('));
        if (colonne < 0)
            throw db::Error(QStringLiteral("Tabella modello %1 mancante nell'archivio locale.").arg(modello));
        local.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(nome));
        local.ExecSQL(QStringLiteral("CREATE TABLE ") + Quoted(nome) + QLatin1Char(' ') + ddl.mid(colonne));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the name has to
        // be released here.
        app::RilasciaCopia(nome, this);
        throw;
    }
}

// The table is dropped before the name is released, so that no new holder of the name can lose its
// fresh table. Errors are kept in, since a destructor must not throw.
CopiaDiLavoro::~CopiaDiLavoro()
{
    try {
        m_local.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(m_nome));
    } catch (const std::exception &) {
        // A copy left behind is dropped when a copy of that name is made again.
    }
    app::RilasciaCopia(m_nome, this);
}

// Empties the table but keeps it and its reservation, ready for another filling.
void CopiaDiLavoro::Svuota()
{
    m_local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(m_nome));
}

// Copies the material lines into the work table, leaving the dataset at its end. Every row starts
// with Cauzione 0 and only the last one added receives spesa1, so the expense is counted once in
// the column's total.
void AggiungiMateriale(TDati &dati, const QString &tabella, db::Dataset &righe, double spesa1)
{
    db::Database &local = *dati.Database3;
    QSqlQuery nuovo = local.Prepare(QStringLiteral("INSERT INTO %1 (Descrizione, Interno, Confezione, "
                                                   "UnitarioIE, Id_Mag, Cauzione) VALUES (?, ?, ?, ?, ?, 0)")
                                        .arg(Quoted(tabella)));
    QSqlQuery &misura = dati.Database2->CachedRead(
        QStringLiteral("SELECT u.ID_MIS FROM ARTICOLI a JOIN MISURE u ON u.COD_MIS = a.COD_MIS "
                       "WHERE a.COD_ART = ?"));
    QVariant ultima;
    for (righe.First(); !righe.Eof(); righe.Next()) {
        auto campo = [&righe](const char *nome) -> db::Field & {
            return righe.FieldByName(QLatin1String(nome));
        };
        db::Exec(misura, {campo("CODICEARTICOLO").AsInteger()});
        // An article without a unit of measure finds no row here and is written with empty text.
        const QString idMis = db::Avanti(misura) ? Testo(misura.value(0)) : QString();
        misura.finish();
        db::Exec(nuovo, {campo("RIGOLIBERO").AsString(), campo("Codice").AsString(),
                         campo("QUANTITA").AsFloat(), campo("UNITARIOIE").AsFloat(), idMis});
        ultima = nuovo.lastInsertId();
    }
    // Without any line there is no row to carry the expense, and spesa1 is not written.
    if (ultima.isValid())
        local.ExecSQL(QStringLiteral("UPDATE %1 SET Cauzione = ? WHERE rowid = ?").arg(Quoted(tabella)),
                      {spesa1, ultima});
}

// Copies the document's attendance rows with a positive cod_cli, turning each amount into the
// currency of the "Divisa" setting. A row without a matching job is kept with an empty note. An
// unreadable time makes MinutiTra throw and ends the copy at that row.
void AggiungiManodopera(TDati &dati, const QString &tabella, int serieprima)
{
    db::Database &local = *dati.Database3;
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    struct Ora {
        QVariant data, codCli;
        QString inizio, fine, lavoro, divisa;
        double importo;
    };
    QList<Ora> ore;
    QSqlQuery presenze = dati.Database2->Run(
        QStringLiteral("select p.data,p.cod_cli,p.inizio,p.fine,l.lavoro,p.importo,p.divisa "
                       "from presenze p left join lavori l on l.id_lav=p.rif_op "
                       "where p.serieprima=? and p.cod_cli>0 order by p.serie"),
        {serieprima});
    while (db::Avanti(presenze))
        ore << Ora{presenze.value(0),           presenze.value(1),        Testo(presenze.value(2)),
                   Testo(presenze.value(3)),    Testo(presenze.value(4)), Testo(presenze.value(6)),
                   presenze.value(5).toDouble()};
    presenze.finish();
    QSqlQuery nuovo =
        local.Prepare(QStringLiteral("INSERT INTO %1 (Data, Cod_Cli, Inizio, Fine, Note, Importo, Minuti) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)")
                          .arg(Quoted(tabella)));
    for (const Ora &o : ore) {
        // Only the day is kept; a missing or invalid date is stored as NULL.
        const QDate giorno = o.data.toDateTime().date();
        db::Exec(nuovo, {giorno.isValid() ? QVariant(giorno) : QVariant(), o.codCli, o.inizio, o.fine,
                         o.lavoro, dati.Cambia(o.divisa, divisa, o.importo), MinutiTra(o.inizio, o.fine)});
    }
}

// Number 125 and code 40 give "125/40 del " followed by the document's date.
QString RiferimentoEtichette(const DocumentoCercato &documento)
{
    return documento.numero + QLatin1Char('/') + documento.codice + QStringLiteral(" del ") +
           FormatDate(documento.data);
}

int NumeroEtichette(double quantita, double presa, bool presente)
{
    if (presente) return 1;
    if (presa == 0) presa = 1;
    return int(std::nearbyint(quantita / presa));
}

// The quantity keeps its sign while cost and value are made positive: -3 pieces for -10 give a
// unit cost of 3.3333 and a value of 10. A quantity of zero gives cost 0 instead of a division by
// zero.
CostiAggiornamento CostiAcquisto(double quantita, double valore)
{
    CostiAggiornamento c;
    c.etichetta = QStringLiteral("Nuovo Acquisto");
    c.quantita = Arrotonda4(quantita);
    c.ultimoCosto = quantita == 0 ? 0 : Arrotonda4(std::fabs(valore / quantita));
    c.valore = Arrotonda4(std::fabs(valore));
    return c;
}

// A stock that rounds to zero is valued as one piece. The stock cost is used if there is one, else
// the last cost: 4 pieces at a stock cost of 2.5 are worth 10, and with no stock cost but a last
// cost of 3 they are worth 12.
CostiAggiornamento CostiScorte(double giacenza, double costoScorte, double ultimoCosto)
{
    CostiAggiornamento c;
    c.etichetta = QStringLiteral("Costo Scorte");
    const double scorta = Arrotonda4(giacenza) == 0 ? 1 : Arrotonda4(giacenza);
    c.quantita = scorta;
    c.ultimoCosto = Arrotonda4(std::fabs(ultimoCosto));
    c.valore =
        costoScorte != 0 ? Arrotonda4(std::fabs(costoScorte * scorta)) : Arrotonda4(c.ultimoCosto * scorta);
    return c;
}

// Asks the procedure ACQUISTI for the article's costs as of today and converts them from the
// "Divisa" setting's currency to the requested one. Without a requested currency nothing is read
// and the default prices are returned.
PrezziAcquisto LeggiPrezziAcquisto(TDati &dati, int articolo, double quantita, const QString &divisa)
{
    PrezziAcquisto p;
    if (divisa.isEmpty()) return p;
    QSqlQuery q = dati.Database2->Run(QStringLiteral("execute procedure ACQUISTI(?, ?, ?)"),
                                      {articolo, quantita, QDate::currentDate()});
    double lifo = 0, ult = 0, qua = 0;
    if (db::Avanti(q)) {
        lifo = q.value(0).toDouble();
        ult = q.value(1).toDouble();
        qua = q.value(5).toDouble();
    }
    q.finish();
    const QString aziendale = app::Setting(QStringLiteral("Divisa"));
    // The unit cost is the first column divided by the sixth, so 120 over 48 gives 2.5 before
    // conversion. A zero divisor or a zero last cost leaves its field at the default.
    if (qua != 0) p.costoScorte = Arrotonda4(dati.Cambia(aziendale, divisa, std::fabs(lifo / qua)));
    if (ult != 0) p.ultimoCosto = Arrotonda4(dati.Cambia(aziendale, divisa, std::fabs(ult)));
    return p;
}

} // namespace orders
