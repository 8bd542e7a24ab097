/*
 * Supplies the SQL of the deferred document list, changes a document's invoice reference, and
 * copies the stock lines of chosen notes into the open document. For each note, Contabilizza reads
 * the heading from FATTURE and the lines from MAGAZZINO, converts the amounts to the document's
 * currency, and appends each line or merges it into one with the same ChiaveSintetica. The origin
 * of a line travels in SerieFat and BolleUnite; copying itself sends no update of the notes'
 * reference. Preparazione brackets the whole copy and puts the form's state back at the end.
 */
#include "orders/DifferitaDati.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Documenti.h"
#include "documents/Tabelle.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace orders {

namespace {

// Decodes byte values as UTF-8 and passes the rest through with type and null state intact, which
// lets Contabilizza tell a null COD_IVA from a stored 0.
QVariant Valore(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v;
}

db::Field &F(db::Dataset &ds, const char *nome)
{
    return ds.FieldByName(QLatin1String(nome));
}

// Rounds to four decimals, halves away from zero: 1.23456 becomes 1.2346. Prices and keys share
// it, so a price just computed and one read back from a line give the same key text.
double Quattro(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

// A text line of the invoice: a reference to a delivery document.
void RigaTesto(db::Table &mov, const QString &descrizione, const QString &causale, const QVariant &magazzino)
{
    // Quantities, prices and codes are set to 0 explicitly, so the line adds nothing to the
    // amounts; the article code 0 also keeps it apart from article lines.
    mov.Append();
    for (const char *zero :
         {"CodiceArticolo", "CodiceProdotto", "Colli", "Confezione", "ColliOmaggio", "ConfezioneOmaggio",
          "UnitarioIE", "UnitarioIC", "Sc1", "Sc2", "Sc3", "Sc4", "ValoreOmaggioIE", "ValoreOmaggioIC",
          "Provv", "Extra", "SerieMag", "Cod_Iva", "Aliquota"})
        F(mov, zero).SetValue(0);
    F(mov, "Visualizza").SetAsBoolean(true);
    F(mov, "Id_Mag").SetAsString(causale);
    F(mov, "Magazzino").SetValue(magazzino);
    F(mov, "Descrizione").SetAsString(descrizione.left(40));
    mov.Post();
}

// Restores the document form's calculation and list controls when the copy ends, however.
// The copied packs stand as the notes carry them: no batch-details window is asked for them
// (the notes' own details stay with the notes).
class Preparazione {
public:
    // Remembers the two switches, then turns them off and detaches the list controls, so posting
    // many lines does not set off the form's reactions to typed ones. The object must live as long
    // as the copy does.
    explicit Preparazione(TFDocumenti &documento)
        : m_documento(documento), m_calcolo(documento.CheckCalcolo->isChecked()),
          m_aggiornaColli(documento.AggiornaColli)
    {
        m_documento.CheckCalcolo->setChecked(false);
        m_documento.AggiornaColli = false;
        m_documento.Righe()->DisableControls();
    }
    // Runs after an exception too, hence the Cancel: a row left half filled is dropped before the
    // controls are attached again. CalcDoc comes last, once both switches have their former values
    // and the lines are final.
    ~Preparazione()
    {
        db::Table &mov = *m_documento.Righe();
        if (mov.State() != db::DataSetState::Browse) mov.Cancel();
        mov.EnableControls();
        m_documento.AggiornaColli = m_aggiornaColli;
        m_documento.CheckCalcolo->setChecked(m_calcolo);
        m_documento.CalcDoc();
    }

private:
    TFDocumenti &m_documento;
    bool m_calcolo;
    bool m_aggiornaColli;
};

} // namespace

// Returns the statement as select, from, where and order lines. An optional condition brings its
// own parameter, so the caller must bind :documento or :puntovendita exactly when it asked for
// that condition. The join on the model is an inner one: a document whose model code is not in
// MODELLI is not listed.
QStringList SqlDifferita(bool modello, bool destinazione)
{
    QString where = QStringLiteral("where f.codice=:nome and f.soggetto=:tipo and f.differita='S' and "
                                   "f.datadoc>=:inizio and f.datadoc<=:fine and f.documento=m.codice");
    if (modello) where += QStringLiteral(" and f.documento=:documento");
    if (destinazione) where += QStringLiteral(" and f.puntovendita=:puntovendita");
    return {
        QStringLiteral("select f.datadoc,f.tipodoc,f.numdoc,f.serieprima,f.riferimentofattura,f.puntovendita,"
                       "m.causale,f.differita"),
        QStringLiteral("from fatture f,modelli m"), where, QStringLiteral("order by datadoc,numdoc")};
}

// A null reference becomes 0 through toInt, the same value COALESCE gives it in CambiaRiferimento,
// so such a row can still be matched. The description serves the refusal message.
DifferitaVista VistaDifferita(const QVariant &serieprima, const QVariant &riferimento,
                              const QVariant &tipoDoc, const QVariant &numDoc, const QVariant &dataDoc)
{
    return {
        serieprima.toInt(), riferimento.toInt(),
        QStringLiteral("%1 nr. %2 del %3")
            .arg(ValueText(tipoDoc).trimmed(), ValueText(numDoc).trimmed(), FormatDate(dataDoc.toDate()))};
}

namespace {

// Moves the document's reference from what the list showed to `nuovo`. A note held by another
// workstation's posting not yet committed (an invoice taking it) is refused as taken too.
void CambiaRiferimento(TDati &dati, const DifferitaVista &vista, int nuovo)
{
    // The WHERE clause repeats the reference the list showed. If the list showed 0 and the row now
    // holds 57, COALESCE(57, 0) = 0 fails, no row is updated and the other workstation's value
    // survives. The same happens if the row is gone or no longer has DIFFERITA 'S'.
    app::Rivendica(*dati.Database2,
                   QStringLiteral("UPDATE FATTURE SET RIFERIMENTOFATTURA = ? WHERE SERIEPRIMA = ? AND "
                                  "COALESCE(RIFERIMENTOFATTURA, 0) = ? AND DIFFERITA = 'S'"),
                   {nuovo, vista.serieprima, vista.riferimento}, 1,
                   QStringLiteral("Il documento %1 è già stato fatturato, modificato o eliminato da un'altra "
                                  "postazione: aggiornare l'elenco.")
                       .arg(vista.descrizione));
}

} // namespace

// The document itself is not deleted: -1 is a nonzero reference, so it fails the "still to be
// invoiced" filter of the list and can be put back later.
void EliminaDifferita(TDati &dati, const DifferitaVista &vista)
{
    CambiaRiferimento(dati, vista, -1);
}

// Puts back 0 from whatever nonzero value the list showed, not just from -1.
void RipristinaDifferita(TDati &dati, const DifferitaVista &vista)
{
    CambiaRiferimento(dati, vista, 0);
}

// Two lines merge when article, product, both pack sizes and net price agree to four decimals.
// Article 12, product 0, packs 6 and 0, price 1.5 give "12;0;6.0000;0.0000;1.5000". The number of
// packs is left out because it is what merging adds up.
QString ChiaveSintetica(int codiceArticolo, int codiceProdotto, double confezione, double confezioneOmaggio,
                        double unitarioIE)
{
    return QStringLiteral("%1;%2;%3;%4;%5")
        .arg(codiceArticolo)
        .arg(codiceProdotto)
        .arg(Quattro(confezione), 0, 'f', 4)
        .arg(Quattro(confezioneOmaggio), 0, 'f', 4)
        .arg(Quattro(unitarioIE), 0, 'f', 4);
}

// Copies the notes in the order given and calls `passo` after each one found. The header is read
// first, since its currency, movement code, date and type govern every line. An exception leaves
// lines already posted in place, while Preparazione still restores the form.
void Contabilizza(TFDocumenti &documento, const QList<int> &serieprime, const OpzioniDifferita &o,
                  const std::function<void()> &passo)
{
    db::Database &main = *Dati->Database2;
    db::Table &testa = *documento.Intestazione();
    db::Table &mov = *documento.Righe();
    const QString causale = F(testa, "Causale").AsString();
    const QString divisa = F(testa, "Divisa").AsString();
    const QDate dataDocumento = F(testa, "Data").AsDate();
    const bool autoFattura = F(testa, "Tipo").AsString() == QLatin1String("AutoFattura");
    const QString formato = F(mov, "UnitarioIE").EditFormat();
    const QString divisaAzienda = app::Setting(QStringLiteral("Divisa"));
    Preparazione preparazione(documento);
    // A row the user was still typing is posted before the searches below move through the table.
    // Should that Post fail, the guard created just above cancels the row.
    if (mov.State() != db::DataSetState::Browse) mov.Post();

    // Sets the document's alternative destination from the chosen point of sale, cutting names and
    // address to 40 characters and the town to 30.
    if (o.tipoSoggetto == QLatin1String("Clienti") && o.destinazione) {
        testa.Edit();
        F(testa, "PuntoVendita").SetAsString(o.punto.idCli);
        F(testa, "DestinazioneDiversa").SetAsBoolean(true);
        F(testa, "DestinazioneMerce").SetAsString(o.punto.nominativo.left(40));
        F(testa, "DestinazioneIndirizzo").SetAsString(o.punto.indirizzo.left(40));
        F(testa, "DestinazioneCap").SetAsString(o.punto.cap);
        F(testa, "DestinazioneCitta").SetAsString(o.punto.citta.left(30));
        F(testa, "DestinazioneProv").SetAsString(o.punto.prov);
        testa.Post();
    }

    // Merged lines of this copy by key; lines already in the document merge too.
    const auto trovaSintetica = [&](const QString &chiave) {
        for (mov.First(); !mov.Eof(); mov.Next())
            if (ChiaveSintetica(F(mov, "CodiceArticolo").AsInteger(), F(mov, "CodiceProdotto").AsInteger(),
                                F(mov, "Confezione").AsFloat(), F(mov, "ConfezioneOmaggio").AsFloat(),
                                F(mov, "UnitarioIE").AsFloat()) == chiave)
                return true;
        return false;
    };

    // Whether a line of the document still comes from note `serieprima`.
    const auto nelleRighe = [&](int serieprima) {
        for (mov.First(); !mov.Eof(); mov.Next())
            if (F(mov, "Visualizza").AsBoolean() &&
                (F(mov, "SerieFat").AsInteger() == serieprima ||
                 documents::BolleUnite(F(mov, "BolleUnite").Value()).contains(serieprima)))
                return true;
        return false;
    };

    // Updated from each line read, even one that soloCausali then skips. It supplies the warehouse
    // for the reference lines written at the end of a summarised copy.
    QVariant ultimoMagazzino;
    for (int serieprima : serieprime) {
        // The note as it is recalled: the invoice is registered only while it still stands so.
        // Recalled again while lines of an earlier recall stay in the document, it keeps the
        // earlier reading: those lines stand for the note as it was then, and a note changed
        // since is not invoiced with both.
        if (!documento.Tabelle()->Nota(serieprima) || !nelleRighe(serieprima))
            if (const auto nota = documents::TabelleDocumento::LeggiNota(main, serieprima))
                documento.Tabelle()->RichiamaNota(serieprima, *nota);
        // The left join keeps a note whose model no longer exists; its movement code is then
        // empty, so with soloCausali only lines with an empty ID_MAG pass.
        QSqlQuery d =
            main.Run(QStringLiteral("SELECT f.TIPODOC, f.NUMDOC, f.DATADOC, m.CAUSALE FROM FATTURE f "
                                    "LEFT JOIN MODELLI m ON m.CODICE = f.DOCUMENTO WHERE f.SERIEPRIMA = ?"),
                     {serieprima});
        // A note that cannot be read is passed over: no lines, no entry in the document list and
        // no progress step.
        if (!db::Avanti(d)) continue;
        const QString tipoDoc = Valore(d.value(0)).toString();
        const QString riferimento = tipoDoc + QStringLiteral(" ") + Valore(d.value(1)).toString() +
                                    QStringLiteral(" del ") + FormatDate(d.value(2).toDate());
        // Two wordings of the same reference: type X and number 12 give "X 12 del ..." for the
        // line of an itemised copy and "X nr.12 del ..." for the list and the summarised copy.
        const QString elenco = tipoDoc + QStringLiteral(" nr.") + Valore(d.value(1)).toString() +
                               QStringLiteral(" del ") + FormatDate(d.value(2).toDate());
        const QString causaleModello = Valore(d.value(3)).toString();
        d.finish();

        // All lines are loaded into memory and the query finished before the document is touched,
        // since several further queries run for each line. Field names are stored in upper case
        // because the lookups below use upper-case keys.
        QSqlQuery righe = main.Run(
            QStringLiteral("SELECT * FROM MAGAZZINO WHERE SERIEPRIMA = ? ORDER BY SERIEMAG"), {serieprima});
        QList<QVariantHash> linee;
        while (db::Avanti(righe)) {
            QVariantHash h;
            const QSqlRecord r = righe.record();
            for (int i = 0; i < r.count(); ++i)
                h.insert(r.fieldName(i).toUpper(), Valore(righe.value(i)));
            linee << h;
        }
        righe.finish();
        // In an itemised copy the reference line is written ahead of the note's own lines. It
        // takes the warehouse of the first one, or 0 when the note has none.
        if (o.analitico && o.riferimenti) {
            RigaTesto(mov, riferimento, causale,
                      linee.isEmpty() ? QVariant(0) : linee.first().value("MAGAZZINO"));
            documento.ListDocumentiDistinta->setVisible(false);
            documento.LabelDocumentiDistinta->setVisible(false);
        }
        for (const QVariantHash &l : std::as_const(linee)) {
            const auto v = [&l](const char *c) { return l.value(QLatin1String(c)); };
            ultimoMagazzino = v("MAGAZZINO");
            if (o.soloCausali && v("ID_MAG").toString() != causaleModello) continue;
            const int codArt = v("CODICEARTICOLO").toInt();
            const int codProd = v("CODICEPRODOTTO").toInt();
            // Only a null VAT code falls back to the standard one from the options; a stored 0 is
            // kept.
            const int codIva = v("COD_IVA").isNull() ? o.aliquotaStandard : v("COD_IVA").toInt();
            double aliquota =
                main.SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codIva})
                    .toDouble();
            // The amount goes from the currency of the note's line to that of the document, then
            // is cut to four decimals so it compares equal in the merge key.
            double unitarioIE =
                Quattro(Dati->Cambia2(v("DIVISA").toString(), divisa, v("UNITARIOIE").toDouble(), formato));
            double unitarioIC =
                Quattro(Dati->Cambia2(v("DIVISA").toString(), divisa, v("UNITARIOIC").toDouble(), formato));
            QVariant ultimaData = dataDocumento;
            // For suppliers and self-invoices the last purchase date comes from ACQUISTI; without
            // a row from it, the document's date stands. Lines with no article code are left out
            // of the lookup.
            if ((autoFattura || o.tipoSoggetto == QLatin1String("Fornitori")) && codArt > 0) {
                QSqlQuery a =
                    main.Run(QStringLiteral("EXECUTE PROCEDURE ACQUISTI(?, 1, ?)"), {codArt, o.oggi});
                if (db::Avanti(a)) {
                    ultimaData = a.value(QStringLiteral("GIO"));
                    if (autoFattura && o.tipoSoggetto == QLatin1String("Clienti")) {
                        // A self-invoice to a customer is priced at the absolute value of ULT,
                        // converted from the company's currency, in place of the note's price.
                        // This must come before the key is built, because the price is part of it.
                        unitarioIE = Quattro(
                            Dati->Cambia2(divisaAzienda, divisa,
                                          std::fabs(a.value(QStringLiteral("ULT")).toDouble()), formato));
                        // The price with VAT is derived from the new net one: 10 at 22% gives 10 *
                        // 122 / 100 = 12.2. Formatting and parsing back keeps just the decimals
                        // the column shows; text that does not parse counts as 0.
                        unitarioIC =
                            ParseFloat(FormatFloat(formato.isEmpty() ? QStringLiteral("0.0000") : formato,
                                                   unitarioIE * (100 + aliquota) / 100))
                                .value_or(0);
                    }
                }
            }
            const QString chiave = ChiaveSintetica(codArt, codProd, v("CONFEZIONE").toDouble(),
                                                   v("CONFEZIONEOMAGGIO").toDouble(), unitarioIE);
            // A new line starts from no packs: the form's own defaults for a typed line do not apply.
            const bool unita = !o.analitico && trovaSintetica(chiave);
            // When trovaSintetica finds a match it stops there, so the table already stands on the
            // line to merge into. Any movement between that search and the Edit would change the
            // wrong line.
            if (unita) {
                // The line will name this document only: the one it named so far is invoiced with it.
                const int precedente = F(mov, "SerieFat").AsInteger();
                // A line from note 10 that takes in note 12 gets 10 in BolleUnite and 12 in
                // SerieFat; note 15 then makes it 10 and 12, with SerieFat 15. Another line of the
                // same note adds nothing, and a SerieFat of 0 is not recorded.
                QList<int> unite = documents::BolleUnite(F(mov, "BolleUnite").Value());
                if (precedente > 0 && precedente != serieprima && !unite.contains(precedente))
                    unite << precedente;
                mov.Edit();
                F(mov, "BolleUnite").SetAsString(documents::TestoBolleUnite(unite));
            } else {
                mov.Append();
            }
            // Packs already on the merged line are read before the field is overwritten: 3 there
            // and 2 from the note give 5.
            const double colli = unita ? F(mov, "Colli").AsFloat() : 0;
            const double colliOmaggio = unita ? F(mov, "ColliOmaggio").AsFloat() : 0;
            QSqlQuery art =
                main.Run(QStringLiteral("SELECT ID_ART, COD_MIS FROM ARTICOLI WHERE COD_ART = ?"), {codArt});
            if (db::Avanti(art)) {
                F(mov, "Interno").SetAsString(Valore(art.value(0)).toString());
                F(mov, "Cod_Mis").SetValue(art.value(1));
            }
            art.finish();
            // The supplier's product code is written only if LISTFOR has one, so a missing entry
            // does not blank the field.
            const QVariant idFor =
                main.SelectValue(QStringLiteral("SELECT ID_FOR FROM LISTFOR WHERE COD_ALT = ?"), {codProd});
            if (!idFor.isNull()) F(mov, "Prodotto").SetAsString(Valore(idFor).toString());
            F(mov, "CodiceArticolo").SetAsInteger(codArt);
            F(mov, "CodiceProdotto").SetAsInteger(codProd);
            F(mov, "Colli").SetAsFloat(colli + v("COLLI").toDouble());
            F(mov, "Confezione").SetAsFloat(v("CONFEZIONE").toDouble());
            F(mov, "ColliOmaggio").SetAsFloat(colliOmaggio + v("COLLIOMAGGIO").toDouble());
            F(mov, "ConfezioneOmaggio").SetAsFloat(v("CONFEZIONEOMAGGIO").toDouble());
            F(mov, "UnitarioIE").SetAsFloat(unitarioIE);
            F(mov, "UnitarioIC").SetAsFloat(unitarioIC);
            // Self-invoices take neither the note's discounts nor its gift values.
            if (!autoFattura) {
                for (const char *sconto : {"Sc1", "Sc2", "Sc3", "Sc4"})
                    F(mov, sconto).SetAsFloat(l.value(QString::fromLatin1(sconto).toUpper()).toDouble());
                F(mov, "ValoreOmaggioIE")
                    .SetAsFloat(
                        Dati->Cambia(v("DIVISA").toString(), divisa, v("VALOREOMAGGIOIE").toDouble()));
                F(mov, "ValoreOmaggioIC")
                    .SetAsFloat(
                        Dati->Cambia(v("DIVISA").toString(), divisa, v("VALOREOMAGGIOIC").toDouble()));
            }
            F(mov, "Provv").SetAsFloat(Dati->Cambia(v("DIVISA").toString(), divisa, v("PROVV").toDouble()));
            F(mov, "Extra").SetAsFloat(Dati->Cambia(v("DIVISA").toString(), divisa, v("EXTRA").toDouble()));
            F(mov, "Cod_Iva").SetAsInteger(codIva);
            F(mov, "Aliquota").SetAsFloat(aliquota);
            F(mov, "Cod_Rep").SetValue(v("COD_REP"));
            F(mov, "Magazzino").SetValue(v("MAGAZZINO"));
            F(mov, "Descrizione").SetAsString(v("RIGOLIBERO").toString().left(40));
            // Ties the line to its note. nelleRighe looks for this key, here or in BolleUnite,
            // when the same note is recalled again.
            F(mov, "SerieFat").SetAsInteger(serieprima);
            F(mov, "Visualizza").SetAsBoolean(true);
            F(mov, "Id_Mag").SetAsString(causale);
            // The copy does not take over the SERIEMAG of the note's line, which goes on
            // identifying the original row.
            F(mov, "SerieMag").SetAsInteger(0);
            // A null date from ACQUISTI is stored as null instead of being turned into an invalid
            // date.
            F(mov, "UltimaData").SetValue(ultimaData.isNull() ? QVariant() : QVariant(ultimaData.toDate()));
            mov.Post();
        }
        documento.ListDocumentiDistinta->addItem(elenco);
        if (passo) passo();
    }
    // A summarised copy cannot place a reference ahead of each note's lines, since a merged line
    // may come from several notes. The references are written together at the end from the list's
    // entries, and the list is hidden because the document now carries them as lines.
    if (!o.analitico && o.riferimenti) {
        documento.ListDocumentiDistinta->setVisible(false);
        documento.LabelDocumentiDistinta->setVisible(false);
        for (int i = 0; i < documento.ListDocumentiDistinta->count(); ++i)
            RigaTesto(mov, documento.ListDocumentiDistinta->item(i)->text(), causale, ultimoMagazzino);
    }
}

} // namespace orders
