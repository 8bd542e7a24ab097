/*
 * Moves one day of attendance rows between the main database (Database2) and a local working table
 * (Database3), where they are edited in between. LeggiGiornata fills the table and records the
 * stored values of the rows, by Serie, in PresenzeLette; RegistraGiornata and EliminaPresenza put
 * those values in their WHERE clauses, so a row that differs from what was read is refused rather
 * than overwritten. A day must therefore be read before its stored rows can be written or deleted.
 * CopiaLocale owns the working table, while CacheTariffe supplies the rates that mark activities
 * on reading and decide what CalcPers adds up.
 */
#include "service/PresenzeDati.h"

#include "app/CopieInUso.h"
#include "app/Dati.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "service/PresenzeRegole.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace service {

namespace {

QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QDateTime Mezzanotte(const QDate &data)
{
    return QDateTime(data, QTime(0, 0));
}

QVariant Memo(const QVariant &memo)
{
    return memo.typeId() == QMetaType::QByteArray ? QVariant(QString::fromUtf8(memo.toByteArray())) : memo;
}

// The refusal of a write-back or a deletion whose row another workstation changed or deleted
// after the sheet read it.
db::Error Rifiuto(db::Database &main, int serie, const PresenzaLetta &letta)
{
    const bool esiste =
        main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM Presenze WHERE Serie = ?"), {serie}).toInt() >
        0;
    const QString chi =
        letta.nominativo.trimmed().isEmpty() ? QString() : QStringLiteral(" di ") + letta.nominativo;
    // Indexes 3 and 4 are Inizio and Fine in the order in which LeggiGiornata fills valori;
    // reordering that list changes this text as well as the comparisons.
    return db::Error(QStringLiteral("Presenza%1 dalle %2 alle %3: ")
                         .arg(chi, letta.valori.value(3).toString(), letta.valori.value(4).toString()) +
                     (esiste ? db::ChangedByOther : db::DeletedByOther));
}

const PresenzaLetta &Letta(const PresenzeLette &lette, int serie)
{
    const auto it = lette.righe.constFind(serie);
    // A row the sheet did not read cannot be compared: it is not written over.
    if (it == lette.righe.constEnd()) throw db::Error(db::ChangedByOther);
    return *it;
}

} // namespace

// --- Local copies ------------------------------------------------------------------------------------

CopiaLocale::CopiaLocale(db::Database &local, const QString &modello, const QString &nome)
    : m_local(local), m_nome(nome)
{
    // The name is claimed before the try block: when another owner holds it, the throw must not
    // reach the catch, which would release a claim that is not this object's.
    if (!app::PrendiCopia(nome, this))
        throw db::Error(QStringLiteral("La tabella di lavoro %1 è in uso.").arg(nome));
    try {
        const QString ddl = local
                                .SelectValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                            "'table' AND name = ?"),
                                             {modello})
                                .toString();
        // The text from the first parenthesis on is reused under the new name: CREATE TABLE T (a,
        // b) yields (a, b), with column types and constraints. Indexes are separate entries in
        // sqlite_master and are not copied. A missing template yields an empty string, hence no
        // parenthesis.
        const qsizetype colonne = ddl.indexOf(QLatin1Char('('));
        if (colonne < 0)
            throw db::Error(QStringLiteral("Tabella modello %1 mancante nell'archivio locale.").arg(modello));
        local.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(nome));
        local.ExecSQL(QStringLiteral("CREATE TABLE ") + Quoted(nome) + QLatin1Char(' ') + ddl.mid(colonne));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the claim is
        // given back here; otherwise the name would stay taken.
        app::RilasciaCopia(nome, this);
        throw;
    }
}

CopiaLocale::~CopiaLocale()
{
    try {
        m_local.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + Quoted(m_nome));
    } catch (const std::exception &) {
        // A copy left behind is made again by the next form of that number.
    }
    // Released after the drop, so that a new owner of the name cannot have its fresh table dropped
    // by this one.
    app::RilasciaCopia(m_nome, this);
}

void CopiaLocale::Svuota()
{
    m_local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(m_nome));
}

void FormatoImporto(TDati &dati, db::Field &field)
{
    dati.Display(field);
    if (field.DisplayFormat().isEmpty()) field.SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

void CampoOra(db::Field &field)
{
    field.SetEditMask(MascheraOra()).OnValidate = [](db::Field &, const QVariant &valore) {
        const QString testo = valore.toString();
        if (!valore.isNull() && !MinutiDelGiorno(testo))
            throw db::Error(QStringLiteral("'%1' non è un orario valido").arg(testo));
    };
}

int NumeroCopia(TDati &dati)
{
    return dati.Puntatore(QStringLiteral("distinta"), QStringLiteral("W"));
}

// --- Rates -------------------------------------------------------------------------------------------

CacheTariffe::CacheTariffe(db::Database &main)
{
    QSqlQuery q = main.Run(QStringLiteral(
        "SELECT Cod_Tar, Desc_Tar, Tipo_Tar, Val_Tar, Div_Tar, F_Paga, F_Costo, F_Attivita FROM Tariffe"));
    // A flag is set by S in either case, with or without blanks around it; null or other text
    // means false.
    auto si = [](const QVariant &v) { return v.toString().trimmed().toUpper() == QLatin1String("S"); };
    while (db::Avanti(q)) {
        DatiTariffa t;
        t.codice = q.value(0).toString();
        t.descrizione = q.value(1).toString();
        t.tipo = q.value(2).toInt();
        t.valore = q.value(3).toDouble();
        t.divisa = q.value(4).toString();
        t.paga = si(q.value(5));
        t.costo = si(q.value(6));
        t.attivita = si(q.value(7));
        m_tariffe.insert(t.codice, t);
    }
}

std::optional<DatiTariffa> CacheTariffe::Trova(const QString &codice) const
{
    const auto it = m_tariffe.constFind(codice);
    if (it == m_tariffe.constEnd()) return std::nullopt;
    return *it;
}

// --- The day's sheet -----------------------------------------------------------------------------------

int LeggiGiornata(TDati &dati, const QString &foglio, const QDate &data, const QString &divisa,
                  PresenzeLette &lette)
{
    db::Database &local = *dati.Database3;
    CacheTariffe tariffe(*dati.Database2);
    QSqlQuery q = dati.Database2->Run(
        QStringLiteral(
            "SELECT p.Serie, p.Cod_Cli, p.Cod_Tar, p.Inizio, p.Fine, p.Rif_Op, p.Cod_Rep, p.Note, "
            "p.Memo, p.Divisa, p.Importo, s.Nominativo, p.Data FROM Presenze p LEFT JOIN Personale s "
            "ON s.Cod_Cli = p.Cod_Cli WHERE p.Data = ? ORDER BY p.Serie"),
        {Mezzanotte(data)});
    db::Transaction transaction(local);
    local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(foglio));
    // Collected aside and moved into lette after the commit, so a failure midway leaves the
    // caller's earlier values in place.
    PresenzeLette lettura;
    const QString insert =
        QStringLiteral("INSERT INTO ") + Quoted(foglio) +
        QStringLiteral(
            " (Cod_Cli, Cod_Tar, Inizio, Fine, Rif_Op, Cod_Rep, Note, Serie, Memo, Divisa, Importo, "
            "Attivita, Nominativo, Visualizza) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    int righe = 0;
    while (db::Avanti(q)) {
        const QString daDivisa = q.value(9).toString().trimmed();
        const double importo = q.value(10).toDouble();
        // A row without currency is taken as written in the sheet's own.
        const double convertito =
            daDivisa.isEmpty() || daDivisa == divisa ? importo : dati.Cambia(daDivisa, divisa, importo);
        const auto tariffa = tariffe.Trova(q.value(2).toString());
        const QVariant memoLetto = Memo(q.value(8));
        const QString memo = memoLetto.toString();
        // Stored currency and amount are kept here, not the converted ones, since the comparison
        // runs against the main table. The order must match the conditions in RegistraGiornata and
        // EliminaPresenza, which bind the list by position.
        lettura.righe.insert(q.value(0).toInt(),
                             {{q.value(12), q.value(1), q.value(2), q.value(3), q.value(4), q.value(9),
                               q.value(10), q.value(7), q.value(5), q.value(6), memoLetto},
                              q.value(11).toString()});
        // The sheet row takes the sheet's currency with the converted amount, and these are what a
        // write-back stores. An empty memo becomes null here, while valori keeps it as read.
        local.ExecSQL(insert, {q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                               q.value(7), q.value(0), memo.isEmpty() ? QVariant() : QVariant(memo), divisa,
                               convertito, tariffa && tariffa->attivita, q.value(11)});
        ++righe;
    }
    transaction.Commit();
    lette = std::move(lettura);
    return righe;
}

int RegistraGiornata(TDati &dati, const QString &foglio, const QDate &data, PresenzeLette &lette)
{
    db::Database &main = *dati.Database2;
    db::Database &local = *dati.Database3;
    // The columns after Serie follow the SET list of the UPDATE and, after Data, the column list
    // of the INSERT; the three must change together.
    QSqlQuery righe =
        local.Run(QStringLiteral("SELECT Serie, Cod_Cli, Cod_Tar, Inizio, Fine, Divisa, Importo, "
                                 "Note, Rif_Op, Cod_Rep, Memo FROM ") +
                  Quoted(foglio) + QStringLiteral(" ORDER BY Riga"));
    struct Riga {
        int serie;
        QVariantList valori;
    };
    QList<Riga> daScrivere;
    while (db::Avanti(righe)) {
        QVariantList valori;
        for (int i = 1; i <= 10; ++i)
            valori << righe.value(i);
        daScrivere.append({righe.value(0).toInt(), valori});
    }
    // The rows are in memory by now; finishing the query frees the local table for the DELETE at
    // the end.
    righe.finish();

    db::EditingTransaction editing(main);
    editing.Begin();
    try {
        for (const Riga &riga : daScrivere) {
            // A row added in the sheet has no Serie; null reads as 0 and leads to the INSERT.
            if (riga.serie >= 1) {
                const PresenzaLetta &letta = Letta(lette, riga.serie);
                QVariantList params = riga.valori;
                // Twenty-two values in placeholder order: ten new ones, the Serie, then the eleven
                // as read. IS NOT DISTINCT FROM treats two nulls as equal, where = would never
                // match a null column and an untouched row would be refused.
                params << riga.serie << letta.valori;
                // Written only as the sheet read it: a row changed or deleted elsewhere since is
                // not written over, nor written anew.
                const QString sql = QStringLiteral(
                    "UPDATE Presenze SET Cod_Cli = ?, Cod_Tar = ?, Inizio = ?, Fine = ?, Divisa = ?, "
                    "Importo = ?, Note = ?, Rif_Op = ?, Cod_Rep = ?, Memo = ? WHERE Serie = ? "
                    "AND Data IS NOT DISTINCT FROM ? AND Cod_Cli IS NOT DISTINCT FROM ? "
                    "AND Cod_Tar IS NOT DISTINCT FROM ? AND Inizio IS NOT DISTINCT FROM ? "
                    "AND Fine IS NOT DISTINCT FROM ? AND Divisa IS NOT DISTINCT FROM ? "
                    "AND Importo IS NOT DISTINCT FROM ? AND Note IS NOT DISTINCT FROM ? "
                    "AND Rif_Op IS NOT DISTINCT FROM ? AND Cod_Rep IS NOT DISTINCT FROM ? "
                    "AND Memo IS NOT DISTINCT FROM ?");
                if (main.ExecSQL(sql, params) == 0) throw Rifiuto(main, riga.serie, letta);
            } else {
                QVariantList params{Mezzanotte(data)};
                params << riga.valori;
                main.ExecSQL(
                    QStringLiteral("INSERT INTO Presenze (Data, Cod_Cli, Cod_Tar, Inizio, Fine, Divisa, "
                                   "Importo, Note, Rif_Op, Cod_Rep, Memo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?)"),
                    params);
            }
        }
        editing.Confirm();
    } catch (...) {
        editing.Discard();
        throw;
    }
    // Reached after the confirm; the old values no longer describe the table, so the day has to be
    // read again before another write-back of stored rows.
    lette.righe.clear();
    local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(foglio));
    return int(daScrivere.size());
}

void EliminaPresenza(TDati &dati, int serie, PresenzeLette &lette)
{
    // A row with no Serie yet is not in Presenze, so there is nothing to delete there.
    if (serie < 1) return;
    db::Database &main = *dati.Database2;
    const PresenzaLetta &letta = Letta(lette, serie);
    db::EditingTransaction editing(main);
    editing.Begin();
    try {
        QVariantList params{serie};
        params << letta.valori;
        if (main.ExecSQL(
                QStringLiteral("DELETE FROM Presenze WHERE Serie = ? AND Data IS NOT DISTINCT FROM ? "
                               "AND Cod_Cli IS NOT DISTINCT FROM ? AND Cod_Tar IS NOT DISTINCT FROM ? "
                               "AND Inizio IS NOT DISTINCT FROM ? AND Fine IS NOT DISTINCT FROM ? AND "
                               "Divisa IS NOT DISTINCT FROM ? AND Importo IS NOT DISTINCT FROM ? AND "
                               "Note IS NOT DISTINCT FROM ? AND Rif_Op IS NOT DISTINCT FROM ? AND "
                               "Cod_Rep IS NOT DISTINCT FROM ? AND Memo IS NOT DISTINCT FROM ?"),
                params) == 0)
            throw Rifiuto(main, serie, letta);
        editing.Confirm();
    } catch (...) {
        editing.Discard();
        throw;
    }
    // Done last, because letta refers to this entry and a refused deletion must keep it for a
    // later comparison.
    lette.righe.remove(serie);
}

CostoGiornata CalcPers(db::Dataset &foglio, const CacheTariffe &tariffe)
{
    CostoGiornata esito;
    if (!foglio.Active()) return esito;
    // The scan moves the current row, so its place is saved, and controls stay disabled until it
    // is restored, to keep them from following the loop.
    const db::Bookmark dove = foglio.GetBookmark();
    foglio.DisableControls();
    try {
        for (foglio.First(); !foglio.Eof(); foglio.Next()) {
            const auto tariffa = tariffe.Trova(foglio.FieldByName(QStringLiteral("Cod_Tar")).AsString());
            // With rows of 80 at type 0, 45 at type 1 and -50 at type 2, the cost is 125. A code
            // not in the cache counts too.
            if (ContaNelCosto(tariffa ? std::optional<int>(tariffa->tipo) : std::nullopt))
                esito.costo += foglio.FieldByName(QStringLiteral("Importo")).AsFloat();
            // Overwritten on each pass, so the last row visited wins, whether or not its amount
            // counted.
            esito.lavoroPrecedente = foglio.FieldByName(QStringLiteral("Rif_Op")).AsString();
            esito.notePrecedenti = foglio.FieldByName(QStringLiteral("Note")).AsString();
        }
        if (dove.IsValid()) foglio.GotoBookmark(dove);
    } catch (...) {
        foglio.EnableControls();
        throw;
    }
    foglio.EnableControls();
    return esito;
}

} // namespace service
