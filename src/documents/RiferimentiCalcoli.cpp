/*
 * Holds the calculations behind the details of a document line, together with two operations on
 * the document's lines. Details are read and hidden by SQL directly on the local copy of the
 * table, while imported rows and shown components are saved through the open Det and Mov tables so
 * that their handlers run. Because SQL sees only saved rows, an open row must be posted before the
 * details are read or hidden. Stock and article data come from the main database; what the
 * functions write goes to the document's copies.
 */
#include "documents/RiferimentiCalcoli.h"

#include "documents/Letture.h"
#include "documents/Tabelle.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QSqlQuery>

#include <cmath>

namespace documents {

namespace {

double Quattro(double value)
{
    return RoundHalfEven(value, 4);
}

} // namespace

// After each step colli x confezione equals the total so far, on the sold side and on the free
// side alike. 2 x 6 and 3 x 6 give 5 x 6; 2 x 6 and 3 x 4 give 1 x 24; a further 1 x 5 gives 1 x
// 29. An empty list gives all zeros.
PezziRiga CalcPezzi(const QList<PezziDettaglio> &dettagli)
{
    PezziRiga r;
    if (dettagli.isEmpty()) return r;
    r.confezione = dettagli.first().quantita;
    r.confezioneOmaggio = dettagli.first().omaggio;
    r.colli = dettagli.first().colliN;
    r.colliOmaggio = dettagli.first().colliO;
    for (qsizetype i = 0; i < dettagli.size(); ++i) {
        const PezziDettaglio &d = dettagli[i];
        // The totals grow before the comparison, because a collapsed package must include the
        // current detail.
        r.totaleQuantita += d.colliN * d.quantita;
        r.totaleOmaggio += d.colliO * d.omaggio;
        // The comparison is exact and runs against the current package size, which after a
        // collapse is the running total: with 1 x 24 so far, a detail of 2 x 24 adds up to 3 x 24.
        if (d.quantita != r.confezione) {
            r.colli = 1;
            r.confezione = r.totaleQuantita;
        } else if (i > 0) {
            // The first detail already gave its packages to r.colli above, hence i > 0.
            r.colli += d.colliN;
        }
        if (d.omaggio != r.confezioneOmaggio) {
            r.colliOmaggio = 1;
            r.confezioneOmaggio = r.totaleOmaggio;
        } else if (i > 0) {
            r.colliOmaggio += d.colliO;
        }
    }
    return r;
}

bool DettaglioVuoto(const PezziDettaglio &d)
{
    // Rounding makes a residue such as 0.00004 count as nothing. The two sides are summed before
    // the test, so opposite quantities that cancel out also count as empty.
    return Quattro(d.colliN * d.quantita + d.colliO * d.omaggio) == 0;
}

QList<QPair<QString, double>> LottiInGiacenza(db::Database &main, int articolo)
{
    QList<QPair<QString, double>> lotti;
    // Each detail is weighted by the moltiplicatore of its movement's causal row, and only those
    // with calcola = 'S' take part. Null packages or quantities count as 0, so that one of them
    // does not drop the whole detail from the sum.
    QSqlQuery q = main.Run(
        QStringLiteral(
            "select d.dettaglio, sum(((coalesce(d.quantita, 0)*coalesce(d.collin, 0))+(coalesce(d.omaggio, "
            "0)*"
            "coalesce(d.collio, 0)))*c.moltiplicatore) as "
            "giacenza from dettagli d, codmag c, magazzino m where m.codicearticolo = ? and "
            "c.id_mag = m.id_mag and m.calcola = 'S' and d.seriemag = m.seriemag group by d.dettaglio "
            "order by d.dettaglio"),
        {articolo});
    while (db::Avanti(q))
        if (q.value(1).toDouble() != 0) lotti.append({q.value(0).toString(), q.value(1).toDouble()});
    return lotti;
}

int ImportaDettagli(TabelleDocumento &tabelle, db::Database &main, const RigaDettagli &riga,
                    bool soloTotaleQuantita)
{
    // The package size comes from the article's record, not from riga.confezione.
    const double confezione =
        main.SelectValue(QStringLiteral("SELECT Confezione FROM ARTICOLI WHERE Cod_Art = ?"),
                         {riga.codiceArticolo})
            .toDouble();
    const auto lotti = LottiInGiacenza(main, riga.codiceArticolo);
    db::Table &det = *tabelle.Det;
    for (const auto &[lotto, giacenza] : lotti) {
        Q_UNUSED(giacenza)
        det.Append();
        const auto set = [&](const char *campo, const QVariant &valore) {
            det.FieldByName(QLatin1String(campo)).SetValue(valore);
        };
        set("Rigo", riga.rigo);
        set("Cod_Alt", riga.codiceProdotto);
        set("Dettaglio", lotto);
        set("ColliN", soloTotaleQuantita ? 1 : 0);
        set("Quantita", soloTotaleQuantita ? 0.0 : confezione);
        set("ColliO", soloTotaleQuantita ? 1 : 0);
        set("Omaggio", soloTotaleQuantita ? 0.0 : confezione);
        set("Seriedet", 0);
        set("Serieprima", 0);
        set("Seriemag", 0);
        set("SSCC", 1);
        set("Visualizza", true);
        det.Post();
    }
    return int(lotti.size());
}

QList<PezziDettaglio> DettagliDellaRiga(TabelleDocumento &tabelle, const RigaDettagli &riga)
{
    QList<PezziDettaglio> dettagli;
    // The sign of serieMag is ignored. With 0 the second half of the condition is off and only
    // Rigo selects; otherwise every detail not yet stored, whose Seriemag is 0, would match.
    const int stored = std::abs(riga.serieMag);
    for (const QVariantHash &d :
         LeggiRighe(*tabelle.Det->GetDatabase(),
                    QStringLiteral(
                        "SELECT ColliN, Quantita, ColliO, Omaggio FROM \"%1\" WHERE Visualizza AND (Rigo = ? "
                        "OR (? > 0 AND Seriemag = ?)) ORDER BY IdRiga")
                        .arg(tabelle.NomeCopia(Copia::Det)),
                    {riga.rigo, stored, stored}))
        dettagli.append(
            {d.value(QStringLiteral("COLLIN")).toInt(), d.value(QStringLiteral("QUANTITA")).toDouble(),
             d.value(QStringLiteral("COLLIO")).toInt(), d.value(QStringLiteral("OMAGGIO")).toDouble()});
    return dettagli;
}

int NascondiDettagliVuoti(TabelleDocumento &tabelle, const RigaDettagli &riga)
{
    const int stored = std::abs(riga.serieMag);
    // The SQL form of DettaglioVuoto, to be kept in step with it, with nulls read as 0. The rows
    // stay in the table with Visualizza 0 and simply drop out of the line's details.
    const int n = tabelle.Det->GetDatabase()->ExecSQL(
        QStringLiteral(
            "UPDATE \"%1\" SET Visualizza = 0 WHERE Visualizza AND (Rigo = ? OR (? > 0 AND Seriemag = ?)) "
            "AND ROUND(COALESCE(ColliN, 0) * COALESCE(Quantita, 0) + COALESCE(ColliO, 0) * "
            "COALESCE(Omaggio, 0), 4) = 0")
            .arg(tabelle.NomeCopia(Copia::Det)),
        {riga.rigo, stored, stored});
    // The update went past the open table, which has to reread its rows to stop showing the hidden
    // ones.
    if (n > 0 && tabelle.Det->Active()) tabelle.Det->Refresh();
    return n;
}

void VerificaRiferimenti(TabelleDocumento &tabelle, db::Database &main,
                         const std::function<void(int, int)> &avanzamento)
{
    db::Database &local = *tabelle.Mov->GetDatabase();
    const QString righe = tabelle.NomeCopia(Copia::Mov);
    // All lines are read before the first update. The updates go straight to the table, so the
    // saving handlers of Mov do not run and the amounts stay as they were; the Refresh at the end
    // brings the new codes into view.
    const auto linee = LeggiRighe(
        local,
        QStringLiteral("SELECT IdRiga, CodiceArticolo, Interno FROM \"%1\" ORDER BY IdRiga").arg(righe), {});
    int fatte = 0;
    for (const QVariantHash &l : linee) {
        if (l.value(QStringLiteral("CODICEARTICOLO")).toInt() > 0) {
            const auto trovato = LeggiRiga(
                main,
                // An article without a supplier code keeps its line a goods line: only the code
                // is left empty, so that its stock still moves.
                QStringLiteral(
                    "SELECT FIRST 1 a.Cod_Art, l.Cod_Alt FROM ARTICOLI a LEFT JOIN LISTFOR l ON l.Cod_Art = "
                    "a.Cod_Art WHERE a.Id_Art = ? ORDER BY a.Cod_Art, l.Cod_Alt"),
                {l.value(QStringLiteral("INTERNO")).toString()});
            local.ExecSQL(
                QStringLiteral("UPDATE \"%1\" SET CodiceArticolo = ?, CodiceProdotto = ? WHERE IdRiga = ?")
                    .arg(righe),
                {trovato ? trovato->value(QStringLiteral("COD_ART")).toInt() : 0,
                 trovato ? trovato->value(QStringLiteral("COD_ALT")).toInt() : 0,
                 l.value(QStringLiteral("IDRIGA"))});
        }
        // Skipped lines count as done too, so the progress reaches the total.
        if (avanzamento) avanzamento(++fatte, int(linee.size()));
    }
    if (tabelle.Mov->Active()) tabelle.Mov->Refresh();
}

int RiscalaComposizione(TabelleDocumento &tabelle, int rigoTesta, int colli, double confezione)
{
    // The head's quantity in ten-thousandths: 2 x 1.25 gives 25000, and a component with Qntbase 3
    // then gets 3 x 25000 / 10000 = 7.5.
    const double q = std::round(colli * confezione * 10000);
    db::Table &mov = *tabelle.Mov;
    db::Database &local = *mov.GetDatabase();
    const QString righe = tabelle.NomeCopia(Copia::Mov);
    // Deleted components count in no total; they follow their head all the same.
    int n =
        local.ExecSQL(QStringLiteral("UPDATE \"%1\" SET Colli = 1, Confezione = COALESCE(Qntbase, 0) * ? / "
                                     "10000.0 WHERE Base = ? AND NOT COALESCE(Visualizza, 0)")
                          .arg(righe),
                      {q, rigoTesta});
    // The shown ones are saved through the lines copy, whose saving rule computes their amounts
    // again: the document's totals add up what the lines hold.
    const auto componenti = LeggiRighe(
        local,
        QStringLiteral("SELECT Rigo, Qntbase FROM \"%1\" WHERE Base = ? AND Visualizza ORDER BY IdRiga")
            .arg(righe),
        {rigoTesta});
    if (componenti.isEmpty()) return n;
    db::DisabledControls quiet(mov);
    for (const QVariantHash &c : componenti) {
        // A line that cannot be found through Mov is skipped and not counted. The loop moves Mov's
        // cursor, so a caller that needs its former position has to go back to it.
        if (!mov.Locate(QStringLiteral("Rigo"), c.value(QStringLiteral("RIGO")))) continue;
        mov.Edit();
        mov.FieldByName(QStringLiteral("Colli")).SetAsInteger(1);
        mov.FieldByName(QStringLiteral("Confezione"))
            .SetAsFloat(c.value(QStringLiteral("QNTBASE")).toDouble() * q / 10000.0);
        mov.Post();
        ++n;
    }
    return n;
}

} // namespace documents
