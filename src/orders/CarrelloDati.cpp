/*
 * Moves order lines between the main database (Database2), the local Carrello table (Database3)
 * and the open document. RiempiCarrello runs the query of SqlCarrello for each document model and
 * replaces the local rows with the result. From those rows RigheDaConsegnare picks positions and
 * ConsegnaArticolo writes one document line each, linked to its order line by SerieMag. The two
 * marking functions change the main database and mirror the change in the cart's row, so the list
 * agrees with the server without being filled again.
 */
#include "orders/CarrelloDati.h"

#include "documents/Tabelle.h"

#include "app/Dati.h"
#include "documents/Documenti.h"
#include "documents/Richiamo.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace orders {

namespace {

// The cart's columns in the order of its source query; Consegnato follows them.
const QStringList kColonne{QStringLiteral("Cod_Art"),
                           QStringLiteral("NumDoc"),
                           QStringLiteral("SerieMag"),
                           QStringLiteral("CodiceArticolo"),
                           QStringLiteral("Quantita"),
                           QStringLiteral("Id_Art"),
                           QStringLiteral("Descriz"),
                           QStringLiteral("DataDoc"),
                           QStringLiteral("TipoDoc"),
                           QStringLiteral("Documento"),
                           QStringLiteral("Serieprima"),
                           QStringLiteral("Divisa"),
                           QStringLiteral("CodiceProdotto"),
                           QStringLiteral("Colli"),
                           QStringLiteral("Confezione"),
                           QStringLiteral("ColliOmaggio"),
                           QStringLiteral("ConfezioneOmaggio"),
                           QStringLiteral("UnitarioIE"),
                           QStringLiteral("UnitarioIC"),
                           QStringLiteral("Sc1"),
                           QStringLiteral("Sc2"),
                           QStringLiteral("Sc3"),
                           QStringLiteral("Sc4"),
                           QStringLiteral("ValoreOmaggioIE"),
                           QStringLiteral("ValoreOmaggioIC"),
                           QStringLiteral("Provv"),
                           QStringLiteral("Extra"),
                           QStringLiteral("Cod_Iva"),
                           QStringLiteral("Cod_Rep"),
                           QStringLiteral("Magazzino"),
                           QStringLiteral("Corrispondente"),
                           QStringLiteral("Id_For"),
                           QStringLiteral("Cod_Mis"),
                           QStringLiteral("Note"),
                           QStringLiteral("Eliminato"),
                           QStringLiteral("Internet"),
                           QStringLiteral("IdWeb"),
                           QStringLiteral("SerieWeb"),
                           QStringLiteral("Disponibile"),
                           QStringLiteral("Id_Sub"),
                           QStringLiteral("Id_Rep")};

// Other values pass unchanged, so a NULL on the server is still NULL in the cart.
QVariant Valore(const QVariant &v)
{
    // Text columns of the server come back as UTF-8 bytes.
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v;
}

// Finds a column whatever its case, since hash keys are case-sensitive and the names come from the
// local table. A name that is not there gives an invalid value, which reads as 0 or as an empty
// text and raises no error, so a misspelt column goes unnoticed.
QVariant V(const QVariantHash &riga, const char *colonna)
{
    const QString nome = QLatin1String(colonna);
    for (auto it = riga.constBegin(); it != riga.constEnd(); ++it)
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

db::Field &F(db::Dataset &ds, const char *nome)
{
    return ds.FieldByName(QLatin1String(nome));
}

} // namespace

// Returns the statement in four parts: columns, tables, conditions and order. The column list must
// match kColonne position by position, because RiempiCarrello copies by index. `condizione` is
// glued directly after the last placeholder, so it has to bring its own leading space and AND;
// when empty, each line of the subject and model is listed. Quantita adds the gifts to the goods:
// 2 packs of 6 and 1 gift pack of 3 give 15.
QStringList SqlCarrello(const QString &condizione)
{
    return {QStringLiteral(
                "SELECT a.cod_art,f.numdoc,m.seriemag,m.codicearticolo,(m.colli*m.confezione+m.colliomaggio*"
                "m.confezioneomaggio) as quantita,a.id_art,a.descriz,f.datadoc,f.tipodoc,f.documento,"
                "f.serieprima,m.divisa,m.codiceprodotto,m.colli,m.confezione,m.colliomaggio,"
                "m.confezioneomaggio,m.unitarioie,m.unitarioic,m.sc1,m.sc2,m.sc3,m.sc4,m.valoreomaggioie,"
                "m.valoreomaggioic,m.provv,m.extra,m.cod_iva,m.cod_rep,m.magazzino,m.corrispondente,l.id_for,"
                "a.cod_mis,m.note,l.eliminato,f.internet,m.idweb,m.serieweb,m.disponibile,a.id_sub,r.id_rep"),
            // Every ordered line of an existing article is listed, as the document form's question
            // about ordered goods counts them: an article without a supplier code or department (one
            // typed in the article form) is listed too.
            QStringLiteral("FROM fatture f JOIN magazzino m ON m.serieprima=f.serieprima "
                           "JOIN articoli a ON a.cod_art=m.codicearticolo "
                           "LEFT JOIN listfor l ON l.cod_art=m.codicearticolo AND l.cod_alt=m.codiceprodotto "
                           "LEFT JOIN reparti r ON r.cod_rep=a.cod_rep"),
            QStringLiteral("WHERE f.soggetto=:SOGG AND f.Codice=:NOME AND f.documento=:TIPO1") + condizione,
            QStringLiteral("ORDER BY f.datadoc,f.numdoc,r.id_rep,a.id_sub,a.descriz")};
}

// Replaces the whole cart and returns the number of rows written. Deleting and inserting share one
// local transaction, committed only after the last model has been read.
int RiempiCarrello(TDati &dati, const documents::ConsegnaCarrello &carrello)
{
    db::Database &local = *dati.Database3;
    db::Database &main = *dati.Database2;
    const QString sql = SqlCarrello(carrello.condizione).join(QLatin1Char(' '));
    QStringList segnaposti;
    for (int i = 0; i < kColonne.size(); ++i)
        segnaposti << QStringLiteral("?");
    // One placeholder for each name in kColonne, so adding a column there extends the insert as
    // well; the query must then gain it at the same position. Consegnato is not listed and keeps
    // what the table gives a new row.
    const QString inserisci = QStringLiteral("INSERT INTO Carrello (") + kColonne.join(QLatin1Char(',')) +
                              QStringLiteral(") VALUES (") + segnaposti.join(QLatin1Char(',')) +
                              QLatin1Char(')');
    db::Transaction scrittura(local);
    local.ExecSQL(QStringLiteral("DELETE FROM Carrello"));
    int righe = 0;
    for (const QString &modello : carrello.modelli) {
        // A model left blank in the settings is skipped, since it names no kind of document.
        if (modello.isEmpty()) continue;
        // The values are bound in the order in which the placeholders stand in the text: subject
        // kind, subject code, model.
        QSqlQuery q = main.Run(sql, {carrello.sogg, carrello.nome, modello});
        while (db::Avanti(q)) {
            QVariantList valori;
            for (int i = 0; i < kColonne.size(); ++i)
                valori << Valore(q.value(i));
            local.ExecSQL(inserisci, valori);
            ++righe;
        }
    }
    scrittura.Commit();
    return righe;
}

// Returns positions in the cart, in ascending order if `selezionate` is. A selection is taken as
// it is, even where a quantity is typed on other rows. Without one, quantities 0, 2, 0, 5 give
// positions 1 and 3, and 0, 0 gives both rows, 0 and 1. An empty cart gives an empty list.
QList<int> RigheDaConsegnare(const QList<int> &selezionate, const QList<double> &consegnato)
{
    if (!selezionate.isEmpty()) return selezionate;
    QList<int> scelte;
    for (int i = 0; i < consegnato.size(); ++i)
        if (consegnato[i] > 0) scelte << i;
    if (!scelte.isEmpty()) return scelte;
    for (int i = 0; i < consegnato.size(); ++i)
        scelte << i;
    return scelte;
}

// Appends one line to the document from a copied cart row. The article's own processing runs first
// and the cart's values are written over its result, so they prevail; with `ricalcola` the prices,
// discounts and commission it left are kept instead. The caller handles exceptions and cancels a
// line left unfinished.
void ConsegnaArticolo(TFDocumenti &documento, const QVariantHash &riga, bool ricalcola)
{
    db::Database &main = *Dati->Database2;
    const int codArt = V(riga, "CodiceArticolo").toInt();
    const int codProd = V(riga, "CodiceProdotto").toInt();
    QString elabora, dettagli;
    {
        QSqlQuery a = main.Run(
            QStringLiteral("SELECT ELABORA, MOVIMENTADETTAGLI FROM ARTICOLI WHERE COD_ART = ?"), {codArt});
        if (db::Avanti(a)) {
            elabora = Valore(a.value(0)).toString();
            dettagli = Valore(a.value(1)).toString();
        }
    }
    const bool conserva = !ricalcola;
    db::Table &mov = *documento.Righe();
    // A line the user was still editing in the document is posted before a new one is appended.
    if (mov.State() != db::DataSetState::Browse) mov.Post();
    mov.Append();
    // The line number is remembered because the processing may add further lines and leave the
    // cursor on one of those; VaiARigo then returns to this one.
    const int rigo = F(mov, "Rigo").AsInteger();
    documento.LavorazioneArticolo(codArt, codProd, false);
    // A processed article may have appended lines of its own.
    if (elabora == QLatin1String("S")) documento.RegoleRighe()->VaiARigo(rigo);
    // The processing, or the move back to the line, may have left the table in browse state, where
    // the assignments below could not be made.
    if (mov.State() == db::DataSetState::Browse) mov.Edit();
    // The order's conditions are carried over unless the user asked for new ones or the article
    // has MOVIMENTADETTAGLI set to S. Amounts are converted from the currency of the order line to
    // that of the document; discounts and commission are percentages or plain figures here and are
    // copied without conversion.
    if (conserva && dettagli != QLatin1String("S")) {
        const QString da = V(riga, "Divisa").toString();
        const QString a = documento.Intestazione()->FieldByName(QStringLiteral("Divisa")).AsString();
        const QString formato = F(mov, "UnitarioIE").EditFormat();
        F(mov, "UnitarioIE").SetAsFloat(Dati->Cambia2(da, a, V(riga, "UnitarioIE").toDouble(), formato));
        F(mov, "UnitarioIC").SetAsFloat(Dati->Cambia2(da, a, V(riga, "UnitarioIC").toDouble(), formato));
        for (const char *sconto : {"Sc1", "Sc2", "Sc3", "Sc4", "Provv"})
            F(mov, sconto).SetAsFloat(V(riga, sconto).toDouble());
        for (const char *valore : {"ValoreOmaggioIE", "ValoreOmaggioIC", "Extra"})
            F(mov, valore).SetAsFloat(Dati->Cambia(da, a, V(riga, valore).toDouble()));
    }
    const double consegnato = V(riga, "Consegnato").toDouble();
    // A typed quantity that differs from the ordered one becomes a single pack without gifts. For
    // an order of 2 x 6 plus 1 x 3 gifts, Quantita is 15: typing 5 writes 1 x 5, while typing 15,
    // or nothing, keeps 2 x 6 and 1 x 3. RichiamaOrdine below still receives the order's full 12
    // and 3 in each case.
    if (consegnato > 0 && consegnato != V(riga, "Quantita").toDouble()) {
        F(mov, "Colli").SetAsInteger(1);
        F(mov, "Confezione").SetAsFloat(consegnato);
        F(mov, "ColliOmaggio").SetAsInteger(0);
        F(mov, "ConfezioneOmaggio").SetAsFloat(0);
    } else {
        F(mov, "Colli").SetAsInteger(V(riga, "Colli").toInt());
        F(mov, "Confezione").SetAsFloat(V(riga, "Confezione").toDouble());
        F(mov, "ColliOmaggio").SetAsInteger(V(riga, "ColliOmaggio").toInt());
        F(mov, "ConfezioneOmaggio").SetAsFloat(V(riga, "ConfezioneOmaggio").toDouble());
    }
    // Copied as they are, without conversion to a number or text, so an empty column does not turn
    // into a 0.
    for (const char *colonna : {"Cod_Mis", "Cod_Iva", "Cod_Rep", "Magazzino", "IdWeb", "SerieWeb"})
        F(mov, colonna).SetValue(V(riga, colonna));
    F(mov, "Id_Mag").SetAsString(documento.Intestazione()->FieldByName(QStringLiteral("Causale")).AsString());
    F(mov, "Descrizione").SetAsString(V(riga, "Descriz").toString());
    // Ties the new line to the order line it delivers; the same SerieMag is passed to
    // RichiamaOrdine after the post.
    F(mov, "SerieOrd").SetAsInteger(V(riga, "SerieMag").toInt());
    mov.Post();
    // What the cart showed as still on order: the registration delivers against it.
    documento.Tabelle()->RichiamaOrdine(
        V(riga, "SerieMag").toInt(),
        {V(riga, "Colli").toDouble() * V(riga, "Confezione").toDouble(),
         V(riga, "ColliOmaggio").toDouble() * V(riga, "ConfezioneOmaggio").toDouble(), true});
}

// Sets or removes the withdrawn mark for one article and product pair. It returns false when
// LISTFOR has no such row, leaving before the commit and before the cart is touched. `riga`
// identifies the local row only.
bool SegnaCatalogo(TDati &dati, int riga, int codiceArticolo, int codiceProdotto, bool eliminato)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    const QVariant valore = eliminato ? QVariant(QStringLiteral("S")) : QVariant(QString());
    if (main.ExecSQL(QStringLiteral("UPDATE LISTFOR SET ELIMINATO = ? WHERE COD_ART = ? AND COD_ALT = ?"),
                     {valore, codiceArticolo, codiceProdotto}) == 0)
        return false;
    // The cart is updated before the commit on purpose: if this statement throws, the commit below
    // is not reached and the main database does not keep a mark the list does not show.
    dati.Database3->ExecSQL(QStringLiteral("UPDATE Carrello SET Eliminato = ? WHERE Riga = ?"),
                            {valore, riga});
    transazione.Commit();
    return true;
}

// Clears Disponibile on one order line. A line that no longer exists throws, so the caller can
// warn the user; the cart's row is changed only after the main database has committed.
void RipristinaOrdine(TDati &dati, int riga, int seriemag)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    if (main.ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET DISPONIBILE = NULL WHERE SERIEMAG = ?"),
                     {seriemag}) == 0)
        throw std::runtime_error("Record magazzino non trovato!");
    transazione.Commit();
    dati.Database3->ExecSQL(QStringLiteral("UPDATE Carrello SET Disponibile = NULL WHERE Riga = ?"), {riga});
}

// True when the column comes first in some index of the table, since only then does the index put
// the rows in that column's order. An index on NumDoc and Riga would allow NumDoc, but not Riga.
// Case is ignored.
bool Ordinabile(db::Database &local, const QString &tabella, const QString &colonna)
{
    for (const QStringList &campi : local.Indexes(tabella))
        if (!campi.isEmpty() && campi.first().compare(colonna, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Sums the whole stored cart, whatever filter the grid shows, using the ordered packs and not
// Consegnato; gifts are left out. Discounts apply one after the other: 2 x 6 at 10 is 120, less
// 10% is 108, less 5% is 102.60. With a credit of 50 and that figure in the IC sum, the difference
// is 52.60.
TotaliCarrello Totali(db::Database &local, double crediti)
{
    TotaliCarrello t;
    QSqlQuery q = local.Run(QStringLiteral(
        "SELECT SUM(unitarioie*colli*confezione*(100-sc1)/100*(100-sc2)/100*(100-sc3)/100*(100-sc4)/100), "
        "SUM(unitarioic*colli*confezione*(100-sc1)/100*(100-sc2)/100*(100-sc3)/100*(100-sc4)/100) FROM "
        "Carrello"));
    // On an empty cart SUM gives a single row of NULLs, which read as 0, so the difference is then
    // the credit with its sign reversed.
    if (db::Avanti(q)) {
        t.merceIE = q.value(0).toDouble();
        t.merceIC = q.value(1).toDouble();
    }
    t.crediti = crediti;
    t.differenza = t.merceIC - crediti;
    return t;
}

} // namespace orders
