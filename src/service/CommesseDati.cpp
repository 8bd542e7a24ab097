/*
 * Fills, totals and synchronises the working copies behind a job-site report. Articles,
 * departments, VAT codes, staff and registered purchases are read from Database2, while the copies
 * themselves live in the local Database3. A reloaded report goes into the copies through
 * CaricaCopie; for a registration, LeggiCopie gathers their rows into a document and ScriviChiavi
 * puts the resulting keys back. Those two match rows by position alone, so between the calls no
 * row may be added to or removed from the copies, and the document's lists must keep their order.
 */
#include "service/CommesseDati.h"

#include "app/Dati.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "service/Cantiere.h"
#include "service/PresenzeRegole.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace service {

namespace {

// Wraps a copy's table name in double quotes so that it can be placed in the SQL text, since a
// table name cannot be bound as a parameter. Quotes inside the name are not doubled, so the name
// must contain none.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The VAT rate of a VAT code; without a code, the workstation's standard rate.
int Aliquota(TDati &dati, const QVariant &codIva)
{
    // Null and 0 both count as "no code", because an integer column that is empty reads as 0. Only
    // then is the workstation's preference consulted, and a missing, closed or empty preferences
    // dataset gives a rate of 0 rather than an error.
    QVariant codice = codIva;
    if (codice.isNull() || codice.toInt() == 0) {
        if (dati.Preferiti == nullptr || !dati.Preferiti->Active() || dati.Preferiti->IsEmpty()) return 0;
        codice = dati.Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).Value();
        if (codice.isNull()) return 0;
    }
    // A code that is absent from IVA gives an empty value, which toInt turns into 0, so an unknown
    // code and a zero-rated one look the same to the callers.
    return dati.Database2->SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codice})
        .toInt();
}

// Gives 0 both for a department that does not exist and for one with no VAT code. ElaboraArticolo
// turns that 0 into a null so that Aliquota falls back on the standard rate.
int IvaReparto(TDati &dati, int codRep)
{
    return dati.Database2
        ->SelectValue(QStringLiteral("SELECT COD_IVA FROM REPARTI WHERE COD_REP = ?"), {codRep})
        .toInt();
}

} // namespace

bool ElaboraArticolo(TDati &dati, int codArt, const QDate &data, db::Dataset &riga)
{
    db::Database &main = *dati.Database2;
    QSqlQuery a = main.Run(
        QStringLiteral("SELECT ID_ART, DESCRIZ, COD_REP, COD_MIS, COD_IMB FROM ARTICOLI WHERE COD_ART = ?"),
        {codArt});
    // Every lookup and every write to the line comes after this test, so an unknown article leaves
    // the line as it was.
    if (!db::Avanti(a)) return false;
    const int codRep = a.value(2).toInt();
    const int codIva = IvaReparto(dati, codRep);
    // The rate may come from the standard preference while Cod_Iva is still written as 0: the line
    // then shows the rate in use but keeps the fact that its department has no code.
    const int aliquota = Aliquota(dati, codIva == 0 ? QVariant() : QVariant(codIva));
    const int prodotto =
        main.SelectValue(QStringLiteral("SELECT FIRST 1 COD_ALT FROM LISTFOR WHERE COD_ART = ?"), {codArt})
            .toInt();
    double ultimo = 0;
    QSqlQuery acquisti = main.Run(QStringLiteral("execute procedure ACQUISTI(?, 1, ?)"), {codArt, data});
    // The cost stays 0 when the procedure returns no row. Its sign is dropped, so a last cost of
    // -4.50 is taken as 4.50.
    if (db::Avanti(acquisti)) ultimo = std::abs(acquisti.value(1).toDouble()); // ULT
    riga[QStringLiteral("CodiceArticolo")].SetAsInteger(codArt);
    riga[QStringLiteral("Interno")].SetAsString(a.value(0).toString());
    riga[QStringLiteral("Descrizione")].SetAsString(a.value(1).toString());
    riga[QStringLiteral("Cod_Rep")].SetAsInteger(codRep);
    riga[QStringLiteral("Cod_Mis")].SetValue(a.value(3));
    riga[QStringLiteral("Cod_Imb")].SetValue(a.value(4));
    riga[QStringLiteral("Cod_Iva")].SetAsInteger(codIva);
    riga[QStringLiteral("Aliquota")].SetAsInteger(aliquota);
    riga[QStringLiteral("CodiceProdotto")].SetAsInteger(prodotto);
    riga[QStringLiteral("UnitarioIE")].SetAsFloat(ultimo);
    // Net price plus VAT, with the rate as a whole percentage: 10.00 at 22 gives 10 + 10 * 22 /
    // 100 = 12.20. Dividing by 100.0 keeps the sum in floating point.
    riga[QStringLiteral("UnitarioIC")].SetAsFloat(ultimo + ultimo * aliquota / 100.0);
    // Uses the quantity already on the line, so Confezione must be filled before the call for the
    // total to mean anything; choosing another article on a line of 3 at 10.00 gives 30.00.
    riga[QStringLiteral("TotaleFIE")].SetAsFloat(riga[QStringLiteral("Confezione")].AsFloat() * ultimo);
    return true;
}

int ImportaAcquisto(TDati &dati, int fornitore, const QString &tipo, int numero, const QDate &data,
                    const QString &divisa, db::Dataset &righe)
{
    db::Database &main = *dati.Database2;
    // The document is found by supplier, kind, number and date together. The date is bound as
    // midnight of that day, so it matches only documents stored without a time of day.
    const int serieprima =
        main.SelectValue(
                QStringLiteral("SELECT FIRST 1 SERIEPRIMA FROM FATTURE WHERE SOGGETTO = 'Fornitori' AND "
                               "CODICE = ? AND TIPODOC = ? AND NUMDOC = ? AND DATADOC = ?"),
                {fornitore, tipo, numero, QDateTime(data, QTime(0, 0))})
            .toInt();
    // No match reads as 0, which is reported as -1. The caller can thus tell a missing document
    // from one that exists but has no rows left to import, for which the result is 0.
    if (serieprima == 0) return -1;
    // Rows of articles deleted since are left out.
    QSqlQuery m = main.Run(
        QStringLiteral(
            "SELECT m.CODICEARTICOLO, m.CODICEPRODOTTO, m.COD_REP, m.COD_IVA, a.ID_ART, m.RIGOLIBERO, "
            "a.COD_MIS, a.COD_IMB, m.COLLI, m.CONFEZIONE, m.UNITARIOIE, m.UNITARIOIC, m.DIVISA FROM "
            "MAGAZZINO m JOIN ARTICOLI a ON a.COD_ART = m.CODICEARTICOLO WHERE m.SERIEPRIMA = ? "
            "ORDER BY m.SERIEMAG"),
        {serieprima});
    int aggiunte = 0;
    while (db::Avanti(m)) {
        const QString da = m.value(12).toString().trimmed();
        // A price with no currency, or already in the target one, is returned untouched; only a
        // different currency goes through Cambia. Both unit prices use it, each row with its own
        // source currency.
        auto converti = [&](double importo) {
            return da.isEmpty() || da == divisa ? importo : dati.Cambia(da, divisa, importo);
        };
        righe.Append();
        righe[QStringLiteral("CodiceArticolo")].SetValue(m.value(0));
        righe[QStringLiteral("CodiceProdotto")].SetValue(m.value(1));
        righe[QStringLiteral("Cod_Rep")].SetValue(m.value(2));
        righe[QStringLiteral("Cod_Iva")].SetValue(m.value(3));
        righe[QStringLiteral("Interno")].SetValue(m.value(4));
        righe[QStringLiteral("Descrizione")].SetValue(m.value(5));
        righe[QStringLiteral("Cod_Mis")].SetValue(m.value(6));
        righe[QStringLiteral("Cod_Imb")].SetValue(m.value(7));
        righe[QStringLiteral("Aliquota")].SetAsInteger(Aliquota(dati, m.value(3)));
        righe[QStringLiteral("Colli")].SetAsInteger(1);
        // Packages and pack size are folded into one quantity, which is why Colli is set to 1
        // above: 3 packages of 12 become 1 of 36, and at a converted price of 2.50 the line total
        // is 90.00.
        const double quantita = m.value(8).toDouble() * m.value(9).toDouble();
        const double ie = converti(m.value(10).toDouble());
        righe[QStringLiteral("Confezione")].SetAsFloat(quantita);
        righe[QStringLiteral("UnitarioIE")].SetAsFloat(ie);
        righe[QStringLiteral("UnitarioIC")].SetAsFloat(converti(m.value(11).toDouble()));
        righe[QStringLiteral("TotaleFIE")].SetAsFloat(quantita * ie);
        righe.Post();
        ++aggiunte;
    }
    return aggiunte;
}

// Hidden lines are left out by the Visualizza condition, and non-conformity spans do not enter the
// totals at all. A sum over no rows is null and reads as 0. Workers are counted as distinct
// Cod_Cli values, so one worker with three spans adds 1 to risorse but the minutes of all three.
TotaliCantiere CalcTotali(db::Database &local, const CopieCantiere &copie)
{
    TotaliCantiere t;
    t.materiale =
        local
            .SelectValue(
                QStringLiteral("SELECT SUM(TotaleFIE) FROM %1 WHERE Visualizza").arg(Quoted(copie.materiale)))
            .toDouble();
    QSqlQuery q = local.Run(
        QStringLiteral("SELECT SUM(Importo), SUM(Minuti), COUNT(DISTINCT Cod_Cli) FROM %1 WHERE Visualizza")
            .arg(Quoted(copie.risorse)));
    if (db::Avanti(q)) {
        t.personale = q.value(0).toDouble();
        t.minuti = int(std::lround(q.value(1).toDouble()));
        t.risorse = q.value(2).toInt();
    }
    return t;
}

namespace {

// Used for both span tables, which share the same columns. Hidden rows are read too, and the order
// by Riga is what ScriviSpan relies on to give each key back to its own row.
QList<RigaCantiere> LeggiSpan(db::Database &local, const QString &copia)
{
    QList<RigaCantiere> righe;
    QSqlQuery q = local.Run(QStringLiteral("SELECT Serie, Visualizza, Cod_Cli, Cod_Tar, Inizio, Fine, Note, "
                                           "Rif_Op, Memo, Cod_Rep, Importo FROM %1 ORDER BY Riga")
                                .arg(Quoted(copia)));
    while (db::Avanti(q)) {
        RigaCantiere r;
        r.serie = q.value(0).toInt();
        r.visibile = q.value(1).toBool();
        r.codCli = q.value(2).toInt();
        r.codTar = q.value(3).toString();
        r.inizio = q.value(4).toString();
        r.fine = q.value(5).toString();
        r.note = q.value(6).toString();
        r.rifOp = q.value(7).toString();
        r.memo = q.value(8).toString();
        r.codRep = q.value(9).toInt();
        r.importo = q.value(10).toDouble();
        righe << r;
    }
    return righe;
}

// Pairs the n-th row by Riga with the n-th item of the list, the same order LeggiSpan used. The
// row keys are collected first, so the table is not updated while its own select is still being
// stepped through. If the lengths differ, the surplus on either side is ignored.
void ScriviSpan(db::Database &local, const QString &copia, const QList<RigaCantiere> &righe)
{
    QSqlQuery q = local.Run(QStringLiteral("SELECT Riga FROM %1 ORDER BY Riga").arg(Quoted(copia)));
    QList<int> chiavi;
    while (db::Avanti(q))
        chiavi << q.value(0).toInt();
    for (int i = 0; i < chiavi.size() && i < righe.size(); ++i)
        local.ExecSQL(QStringLiteral("UPDATE %1 SET Serie = ? WHERE Riga = ?").arg(Quoted(copia)),
                      {righe.at(i).serie, chiavi.at(i)});
}

// Rows enter as visible. The worker's name and the minutes are not part of the document, so they
// are rebuilt here, from PERSONALE and from the span's two times; a span without a worker gets an
// empty name and no query. CaricaCopie calls this within its own transaction.
void CaricaSpan(TDati &dati, const QString &copia, const QList<RigaCantiere> &righe, const QString &divisa)
{
    db::Database &local = *dati.Database3;
    for (const RigaCantiere &r : righe) {
        const QString nome =
            r.codCli > 0
                ? dati.Database2
                      ->SelectValue(QStringLiteral("SELECT NOMINATIVO FROM PERSONALE WHERE COD_CLI = ?"),
                                    {r.codCli})
                      .toString()
                : QString();
        local.ExecSQL(
            QStringLiteral("INSERT INTO %1 (Serie, Visualizza, Cod_Cli, Cod_Tar, Inizio, Fine, Note, "
                           "Rif_Op, Memo, Cod_Rep, Importo, Divisa, Nominativo, Minuti, Attivita) "
                           "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)")
                .arg(Quoted(copia)),
            {r.serie, r.codCli, r.codTar, r.inizio, r.fine, r.note, r.rifOp, r.memo, r.codRep, r.importo,
             divisa, nome, MinutiSpan(r.inizio, r.fine)});
    }
}

} // namespace

void LeggiCopie(db::Database &local, const CopieCantiere &copie, DocumentoCantiere &documento)
{
    // The list is emptied first because the loop only appends; the two span lists are replaced
    // whole by assignment below.
    documento.materiale.clear();
    QSqlQuery q =
        local.Run(QStringLiteral("SELECT SerieMag, Visualizza, CodiceArticolo, CodiceProdotto, "
                                 "Descrizione, Magazzino, Cod_Rep, Cod_Iva, Confezione, UnitarioIE, "
                                 "UnitarioIC FROM %1 ORDER BY IdRiga")
                      .arg(Quoted(copie.materiale)));
    while (db::Avanti(q)) {
        RigaMateriale r;
        r.serieMag = q.value(0).toInt();
        r.visibile = q.value(1).toBool();
        r.codiceArticolo = q.value(2).toInt();
        r.codiceProdotto = q.value(3).toInt();
        r.descrizione = q.value(4).toString();
        r.magazzino = q.value(5).toInt();
        r.codRep = q.value(6).toInt();
        r.codIva = q.value(7).toInt();
        r.confezione = q.value(8).toDouble();
        r.unitarioIE = q.value(9).toDouble();
        r.unitarioIC = q.value(10).toDouble();
        documento.materiale << r;
    }
    documento.risorse = LeggiSpan(local, copie.risorse);
    documento.nonConformita = LeggiSpan(local, copie.nonConformita);
}

void ScriviChiavi(db::Database &local, const CopieCantiere &copie, const DocumentoCantiere &documento)
{
    // The keys of all three tables are committed together, so the copies do not end up with some
    // rows keyed and others not.
    db::Transaction transazione(local);
    QSqlQuery q =
        local.Run(QStringLiteral("SELECT IdRiga FROM %1 ORDER BY IdRiga").arg(Quoted(copie.materiale)));
    QList<int> chiavi;
    while (db::Avanti(q))
        chiavi << q.value(0).toInt();
    // Material rows follow IdRiga, the order LeggiCopie read them in: with keys 4, 7, 9 the
    // document's second item sets SerieMag on row 7.
    for (int i = 0; i < chiavi.size() && i < documento.materiale.size(); ++i)
        local.ExecSQL(
            QStringLiteral("UPDATE %1 SET SerieMag = ? WHERE IdRiga = ?").arg(Quoted(copie.materiale)),
            {documento.materiale.at(i).serieMag, chiavi.at(i)});
    ScriviSpan(local, copie.risorse, documento.risorse);
    ScriviSpan(local, copie.nonConformita, documento.nonConformita);
    transazione.Commit();
}

void CaricaCopie(TDati &dati, const CopieCantiere &copie, const DocumentoCantiere &documento)
{
    db::Database &local = *dati.Database3;
    db::Transaction transazione(local);
    // Clearing and refilling share one transaction, so the old rows and the new ones are exchanged
    // in a single commit at the end.
    for (const QString &copia : {copie.materiale, copie.risorse, copie.nonConformita})
        local.ExecSQL(QStringLiteral("DELETE FROM ") + Quoted(copia));
    int rigo = 0;
    for (const RigaMateriale &r : documento.materiale) {
        // The internal code, VAT rate and line total are not carried by the document and are
        // worked out again; an article since deleted simply leaves Interno empty. Rigo numbers the
        // lines from 1.
        const QVariant interno = dati.Database2->SelectValue(
            QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"), {r.codiceArticolo});
        const int aliquota = Aliquota(dati, r.codIva == 0 ? QVariant() : QVariant(r.codIva));
        local.ExecSQL(
            QStringLiteral("INSERT INTO %1 (SerieMag, Visualizza, CodiceArticolo, CodiceProdotto, "
                           "Interno, Descrizione, Magazzino, Cod_Rep, Cod_Iva, Aliquota, Colli, "
                           "Confezione, UnitarioIE, UnitarioIC, TotaleFIE, Rigo) VALUES (?, 1, ?, ?, ?, "
                           "?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?)")
                .arg(Quoted(copie.materiale)),
            {r.serieMag, r.codiceArticolo, r.codiceProdotto, interno, r.descrizione, r.magazzino, r.codRep,
             r.codIva, aliquota, r.confezione, r.unitarioIE, r.unitarioIC, r.confezione * r.unitarioIE,
             ++rigo});
    }
    CaricaSpan(dati, copie.risorse, documento.risorse, documento.testata.divisa);
    CaricaSpan(dati, copie.nonConformita, documento.nonConformita, documento.testata.divisa);
    transazione.Commit();
}

} // namespace service
