/*
 * Brings a stored document back from the main database into the local working copies, and undoes
 * or records what a registration does to other tables. RiprendiDocumento reads the header joined
 * with its register row, posts it to the header copy, then loads lines and details into the local
 * store inside one transaction, recalculating line totals on the way. The other functions work on
 * the main database alone: one deletes the rows derived from a registration, while
 * RegistraScadenzaUsata and RestituisciCrediti are a pair, the first saving a snapshot of a due
 * date being used and the second replaying those snapshots backwards. None of these three opens a
 * transaction, so a caller that needs them to succeed or fail together must provide it.
 */
#include "documents/Riprendi.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Arrotondamenti.h"
#include "documents/Letture.h"
#include "documents/Prezzi.h"
#include "documents/RigheDocumento.h"
#include "documents/Tabelle.h"
#include "platform/core/ValueText.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace documents {

// Thrown before any copy is written, which is what makes its promise that nothing was loaded true.
const QString kDocumentoNonTrovato =
    QStringLiteral("Il documento richiesto non è più presente in archivio: nessun dato è stato caricato.");

namespace {

// Byte arrays are decoded as UTF-8. A column name absent from the row yields empty text, not an
// error, so a misspelt name goes unnoticed; the lookup is case-sensitive and expects upper case.
QString Testo(const QVariantHash &riga, const char *colonna)
{
    const QVariant v = riga.value(QLatin1String(colonna));
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// Nothing but "S" counts as yes, after trimming any padding: "S  " is true, while "s", "N", null
// and a missing column are false.
bool Si(const QVariantHash &riga, const char *colonna)
{
    return Testo(riga, colonna).trimmed() == QLatin1String("S");
}

// Drops the time of day. Null stays an empty QVariant, so that the field becomes null instead of
// receiving an invalid date.
QVariant Data(const QVariant &valore)
{
    return valore.isNull() ? QVariant() : QVariant(valore.toDateTime().date());
}

// The header copy from the header row, in the order of the columns' table.
void ScriviTestata(db::Table &testa, const QVariantHash &r, const QString &descrizioneMovimento)
{
    const auto set = [&](const char *campo, const QVariant &valore) {
        testa.FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    // For fields named like their column: the name is upper-cased to match the row's keys. Null is
    // copied too and clears the field.
    const auto stesso = [&](const char *campo) { set(campo, r.value(QString::fromLatin1(campo).toUpper())); };
    // Unlike stesso, a null column leaves the field with the value the header copy already holds,
    // so a default set there survives.
    const auto seNonNullo = [&](const char *campo) {
        const QVariant v = r.value(QString::fromLatin1(campo).toUpper());
        if (!v.isNull()) set(campo, v);
    };
    const auto flag = [&](const char *campo, const char *colonna) { set(campo, Si(r, colonna)); };

    // A copy already being edited or inserted is carried on as it is; Edit is called just from
    // Browse.
    if (testa.State() == db::DataSetState::Browse) testa.Edit();
    // A zero, negative or null code leaves Codice untouched, whereas OldRif below takes the column
    // as stored.
    if (r.value(QStringLiteral("CODICE")).toInt() > 0) set("Codice", r.value(QStringLiteral("CODICE")));
    stesso("Vettore");
    stesso("Pagamento");
    set("DataRiferimento", Data(r.value(QStringLiteral("DATARIF"))));
    set("Divisa", r.value(QStringLiteral("RDIVISA")));
    stesso("Documento");
    set("DescrizioneMovimento", descrizioneMovimento);
    set("Data", Data(r.value(QStringLiteral("DATADOC"))));
    set("Numero", r.value(QStringLiteral("NUMDOC")));
    stesso("Serie");
    set("Tipo", r.value(QStringLiteral("TIPODOC")));
    flag("Prestazione", "PRESTAZIONE");
    set("InizioTrasporto", Data(r.value(QStringLiteral("DATARIT"))));
    stesso("OraTrasporto");
    flag("BloccaColli", "BLOCCACOLLI");
    set("Consegna", Data(r.value(QStringLiteral("DATACONS"))));
    stesso("Colli");
    flag("BloccaPeso", "BLOCCAPESO");
    stesso("Peso");
    flag("Sospensione", "IVASOSPESA");
    stesso("Agente");
    for (const char *campo : {"Prov1", "Prov2", "ProvExtra"})
        seNonNullo(campo);
    stesso("CausaleTrasporto");
    stesso("TrasportoMezzo");
    set("Vettura", r.value(QStringLiteral("LETTERAVETTURA")));
    flag("PortoFranco", "PORTOFRANCO");
    flag("Bordero", "BORDERO");
    flag("DestinazioneDiversa", "DESTINAZIONEDIVERSA");
    flag("Assicurato", "ASSICURATO");
    stesso("ImportoAssicurato");
    // UTILIZZOCREDITI is written twice below, to Crediti and to OldCred, so the two start equal
    // and a later change to Crediti can be told from the stored amount.
    stesso("Contrassegno");
    set("Crediti", r.value(QStringLiteral("UTILIZZOCREDITI")));
    set("OldRif", r.value(QStringLiteral("CODICE")));
    set("OldCred", r.value(QStringLiteral("UTILIZZOCREDITI")));
    flag("PagamentoContrassegno", "PAGAMENTOCONTRASSEGNO");
    stesso("Note");
    set("Memo", Testo(r, "MEMO"));
    for (const char *campo :
         {"Preventivo", "Affidamento", "NumeroServizio", "Completamento", "RiferimentoBolle", "Annotazioni"})
        stesso(campo);
    // DEPOSITARIO is text, and the flag is set for a positive number alone: "12" gives true, while
    // "0", "-1", an empty value or "abc" give false.
    bool numerico = false;
    const int depositario = Testo(r, "DEPOSITARIO").trimmed().toInt(&numerico);
    set("ContoDeposito", numerico && depositario > 0);
    for (const char *campo : {"Spesa1", "Spesa2", "Spesa3", "Bonifico", "Arrotondamento"})
        seNonNullo(campo);
    for (const char *campo : {"IvaSpesa1", "IvaSpesa2", "IvaSpesa3"})
        stesso(campo);
    for (const char *campo : {"Sc1", "Sc2", "BaseProvv", "ImponibilePrestazione"})
        seNonNullo(campo);
    stesso("AliquotaPrestazione");
    seNonNullo("Acconto");
    for (const char *campo : {"DestinazioneMerce", "DestinazioneIndirizzo", "DestinazioneCap",
                              "DestinazioneCitta", "DestinazioneProv", "PuntoVendita"})
        stesso(campo);
    set("Cmr", r.value(QStringLiteral("NUMEROCMR")));
    // One Post at the end, so the fields above reach the copy as a single edit.
    testa.Post();
}

// Converts a cost of the company currency into the document's, rounded by the price format.
double InDivisaDocumento(double importo, const QString &divisaDocumento, const QString &formato)
{
    // When either currency is unknown, or both are the same, no exchange rate is looked up: the
    // amount passes through Cambia2 with the same currency on both sides, so that it still gets
    // the price format's rounding. The setting is trimmed here; the caller must pass the
    // document's currency already trimmed for the comparison to work.
    const QString azienda = app::Setting(QStringLiteral("DIVISA")).trimmed();
    if (azienda.isEmpty() || divisaDocumento.isEmpty() || azienda == divisaDocumento) {
        const app::Divisa stessa{divisaDocumento, 1, 0};
        return app::Cambia2(importo, stessa, stessa, formato);
    }
    return Dati->Cambia2(azienda, divisaDocumento, importo, formato);
}

} // namespace

DocumentoRipreso RiprendiDocumento(TabelleDocumento &tabelle, db::Database &main, int serieprima,
                                   const OpzioniRipresa &opzioni)
{
    // The inner join makes a document without its register row count as not found. The alias
    // RDIVISA keeps the register's currency apart from whatever columns f.* brings in.
    const auto testata =
        LeggiRiga(main,
                  QStringLiteral("SELECT f.*, r.DataReg, r.DataRif, r.Divisa AS RDIVISA FROM FATTURE f "
                                 "JOIN REGISTRO r ON r.protocollo = f.protocollo WHERE f.serieprima = ?"),
                  {serieprima});
    if (!testata) throw db::Error(kDocumentoNonTrovato);
    const QVariantHash &r = *testata;

    DocumentoRipreso ripreso;
    const QString descrizione =
        main.SelectValue(QStringLiteral("SELECT FIRST 1 Descrizione FROM PRIMANOTA WHERE serieprima = ?"),
                         {serieprima})
            .toString();
    ripreso.dataRegistrazione = r.value(QStringLiteral("DATAREG")).toDateTime().date();
    ripreso.ivaCompresa = Si(r, "IVACOMPRESA");
    ripreso.arkRif = Testo(r, "SOGGETTO").trimmed();
    // The header is posted before the local transaction below opens, so that transaction covers
    // lines and details but not the header.
    ScriviTestata(*tabelle.Int, r, descrizione);
    const QString divisa = Testo(r, "RDIVISA").trimmed();

    // The lines and their details go to the copies in one transaction of the local store.
    db::Database &local = *Dati->Database3;
    // Table names cannot be bound as parameters, so the copies' names are put into the SQL text
    // with arg().
    const QString righe = tabelle.NomeCopia(Copia::Mov);
    const QString dettagli = tabelle.NomeCopia(Copia::Det);
    // Currency and price format must be set before the loop, where UltimoCostoAcquisti is asked
    // for costs.
    Prezzi prezzi(tabelle, main);
    prezzi.documento.divisa = divisa;
    prezzi.documento.formatoPrezzo = opzioni.formatoPrezzo;
    // Left joins keep lines whose article, supplier code or VAT code has no match, free-text lines
    // among them; inner joins would drop them. A null A_COD or L_COD later tells that the match
    // failed. The order by Seriemag decides the Rigo numbers given below.
    const auto movimenti = LeggiRighe(
        main,
        QStringLiteral(
            "SELECT m.*, a.Id_Art AS A_ID, a.Note AS A_NOTE, a.Cod_Mis AS A_MIS, a.Cod_Imb AS A_IMB, "
            "a.Cod_Art AS A_COD, l.Id_For AS L_IDFOR, l.PrezzoIE AS L_PREZZO, l.UltVar AS L_ULTVAR, "
            "l.Cod_Alt AS L_COD, i.Ali_Iva AS I_ALIQUOTA FROM MAGAZZINO m "
            "LEFT JOIN ARTICOLI a ON a.Cod_Art = m.CodiceArticolo "
            "LEFT JOIN LISTFOR l ON l.Cod_Alt = m.CodiceProdotto "
            "LEFT JOIN IVA i ON i.Cod_Iva = m.Cod_Iva "
            "WHERE m.serieprima = ? ORDER BY m.Seriemag"),
        {serieprima});
    const auto dettagliServer =
        LeggiRighe(main,
                   QStringLiteral("SELECT Cod_Alt, serieprima, Seriedet, seriemag, collin, quantita, collio, "
                                  "omaggio, Dettaglio, Riferimenti, SSCC FROM DETTAGLI WHERE serieprima = ? "
                                  "ORDER BY Seriedet"),
                   {serieprima});
    // Read once, since it is the same for all the lines that need it.
    const QVariant aliquotaStandard = main.SelectValue(
        QStringLiteral("SELECT Ali_Iva FROM IVA WHERE Cod_Iva = ?"), {opzioni.aliquotaIvaStandard});

    {
        // Commit is reached after the last detail. An exception on the way, such as an amount
        // beyond Money's limits, leaves this block without it.
        db::Transaction transazione(local);
        // Lines are renumbered from 1 in reading order; the final value is also the number of
        // lines returned.
        int rigo = 0;
        for (const QVariantHash &m : movimenti) {
            const int articolo = m.value(QStringLiteral("CODICEARTICOLO")).toInt();
            const bool trovato = !m.value(QStringLiteral("A_COD")).isNull();
            QVariant ultimoPrezzo, ultimaData;
            // Lines without an article keep a null last price and date, as do articles for which
            // the chosen source has nothing.
            if (articolo > 0) {
                if (opzioni.costoDaAcquisti) {
                    QDate data;
                    ultimoPrezzo = prezzi.UltimoCostoAcquisti(articolo, &data);
                    ultimaData = data.isValid() ? QVariant(data) : QVariant();
                } else if (!m.value(QStringLiteral("L_COD")).isNull()) {
                    // The sign of the stored list price is dropped: -12.50 is taken as 12.50
                    // before conversion.
                    ultimoPrezzo =
                        InDivisaDocumento(std::fabs(m.value(QStringLiteral("L_PREZZO")).toDouble()), divisa,
                                          opzioni.formatoPrezzo);
                    ultimaData = Data(m.value(QStringLiteral("L_ULTVAR")));
                }
            }
            // A line stored without a VAT code takes the rate of the workstation's standard code.
            bool numerico = false;
            // Just the success of the conversion matters, not the number. " 22 " is numeric and
            // takes the joined rate; an empty code or "N4" takes the standard one.
            m.value(QStringLiteral("COD_IVA")).toString().trimmed().toInt(&numerico);
            QVariant aliquota = numerico ? m.value(QStringLiteral("I_ALIQUOTA")) : aliquotaStandard;
            // Reached by a numeric code that IVA does not hold, or by a standard code without a
            // rate: the line is then calculated at 0%.
            if (aliquota.isNull()) aliquota = 0;
            const auto c = [&](const char *colonna) { return m.value(QLatin1String(colonna)); };
            // The line's stored totals, as saving a line computes them: the document's totals are
            // recomputed from them.
            const auto importi = [&](bool ivaCompresa) {
                // The suffix picks the price and value discount in the form the document was
                // entered in, and CalcolaImporti derives the other form. With prices without VAT,
                // 2 packages of 6 at 10.00, a 10% discount and a 22% rate give 120, then 108 for
                // ie and 131.76 for ic.
                PrezziRiga p;
                const char *suffisso = ivaCompresa ? "IC" : "IE";
                p.prezzo = m.value(QStringLiteral("UNITARIO") + QLatin1String(suffisso)).toDouble();
                p.valoreOmaggio =
                    m.value(QStringLiteral("VALOREOMAGGIO") + QLatin1String(suffisso)).toDouble();
                p.colli = c("COLLI").toDouble();
                p.confezione = c("CONFEZIONE").toDouble();
                p.sconti = {c("SC1").toDouble(), c("SC2").toDouble(), c("SC3").toDouble(),
                            c("SC4").toDouble()};
                p.aliquota = aliquota.toDouble();
                p.ivaCompresa = ivaCompresa;
                return CalcolaImporti(p);
            };
            const ImportiRiga totali = importi(ripreso.ivaCompresa);
            const double ie = totali.ie.ToDouble(), ic = totali.ic.ToDouble();
            // Values are bound by position: 44 columns, 43 values, because Visualizza is the
            // literal 1 between Rigo and UltimoPrezzo. A column added to the list needs its
            // placeholder and its value at the same position. The fields taken from the article
            // are null when it no longer exists, though CodiceArticolo is kept.
            local.ExecSQL(
                QStringLiteral(
                    "INSERT INTO \"%1\" (Interno, Prodotto, Info, Cod_Mis, Cod_Imb, CodiceArticolo, "
                    "CodiceProdotto, Colli, Confezione, ColliOmaggio, ConfezioneOmaggio, UnitarioIE, "
                    "UnitarioIC, Sc1, Sc2, Sc3, Sc4, ValoreOmaggioIE, ValoreOmaggioIC, Provv, Extra, "
                    "Cod_Iva, "
                    "Cod_Rep, Id_Mag, Magazzino, Aliquota, Descrizione, SerieMag, SerieWeb, IdWeb, Cauzione, "
                    "FlagCauzione, Incassi, Spese, RaeeIE, RaeeIC, Rigo, Visualizza, UltimoPrezzo, "
                    "UltimaData, TotaleFIE, TotaleAIE, TotaleFIC, TotaleAIC) VALUES "
                    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                    "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,?,?,?,?,?,?)")
                    .arg(righe),
                {trovato ? c("A_ID") : QVariant(),
                 c("L_IDFOR"),
                 trovato ? QVariant(!Testo(m, "A_NOTE").trimmed().isEmpty()) : QVariant(),
                 trovato ? c("A_MIS") : QVariant(),
                 trovato ? c("A_IMB") : QVariant(),
                 c("CODICEARTICOLO"),
                 c("CODICEPRODOTTO"),
                 c("COLLI"),
                 c("CONFEZIONE"),
                 c("COLLIOMAGGIO"),
                 c("CONFEZIONEOMAGGIO"),
                 c("UNITARIOIE"),
                 c("UNITARIOIC"),
                 c("SC1"),
                 c("SC2"),
                 c("SC3"),
                 c("SC4"),
                 c("VALOREOMAGGIOIE"),
                 c("VALOREOMAGGIOIC"),
                 c("PROVV"),
                 c("EXTRA"),
                 c("COD_IVA"),
                 c("COD_REP"),
                 c("ID_MAG"),
                 c("MAGAZZINO"),
                 aliquota,
                 c("RIGOLIBERO"),
                 c("SERIEMAG"),
                 c("SERIEWEB"),
                 c("IDWEB"),
                 c("CAUZIONE"),
                 c("FLAGCAUZIONE"),
                 c("INCASSI"),
                 c("SPESE"),
                 c("RAEEIE"),
                 c("RAEEIC"),
                 ++rigo,
                 ultimoPrezzo,
                 ultimaData,
                 ArrotondaImporto(ie, opzioni.decimali),
                 ArrotondaUnita(ie),
                 ArrotondaImporto(ic, opzioni.decimali),
                 ArrotondaUnita(ic)});
        }
        // Details are inserted with Rigo 0, not with their line's number; what they share with the
        // line is the Seriemag value, stored there as SerieMag.
        for (const QVariantHash &d : dettagliServer) {
            const auto c = [&](const char *colonna) { return d.value(QLatin1String(colonna)); };
            local.ExecSQL(QStringLiteral("INSERT INTO \"%1\" (Rigo, Cod_Alt, Serieprima, Seriedet, Seriemag, "
                                         "ColliN, Quantita, ColliO, Omaggio, Dettaglio, Riferimenti, SSCC, "
                                         "Visualizza) VALUES (0,?,?,?,?,?,?,?,?,?,?,?,1)")
                              .arg(dettagli),
                          {c("COD_ALT"), c("SERIEPRIMA"), c("SERIEDET"), c("SERIEMAG"), c("COLLIN"),
                           c("QUANTITA"), c("COLLIO"), c("OMAGGIO"), Testo(d, "DETTAGLIO"), c("RIFERIMENTI"),
                           c("SSCC")});
        }
        transazione.Commit();
        ripreso.righe = rigo;
        ripreso.dettagli = int(dettagliServer.size());
    }

    // Written as the recall of the documents writes them, so that a reprint cites what the first
    // print cited.
    for (const QVariantHash &d : LeggiRighe(
             main,
             QStringLiteral("SELECT datadoc, tipodoc, numdoc FROM FATTURE WHERE RiferimentoFattura = ? "
                            "ORDER BY datadoc"),
             {serieprima}))
        ripreso.documentiInDistinta << Testo(d, "TIPODOC") + QStringLiteral(" nr.") + Testo(d, "NUMDOC") +
                                           QStringLiteral(" del ") +
                                           DayText(d.value(QStringLiteral("DATADOC")));
    return ripreso;
}

// Removes what a registration generated, so that it can be written again or dropped. ERARIO is
// keyed by serieprima, the other tables by protocollo, so both must belong to the same document.
// With conservaScadenze the due dates stay as they are. Credits used are not touched here:
// RestituisciCrediti handles them.
void EliminaRiferimentiPrecedenti(db::Database &main, int protocollo, int serieprima, bool conservaScadenze)
{
    main.ExecSQL(QStringLiteral("DELETE FROM PRIMANOTA WHERE Protocollo = ?"), {protocollo});
    main.ExecSQL(QStringLiteral("DELETE FROM PROVVIGIONI WHERE Protocollo = ?"), {protocollo});
    if (!conservaScadenze)
        main.ExecSQL(QStringLiteral("DELETE FROM SCADENZE WHERE protocollo = ?"), {protocollo});
    main.ExecSQL(QStringLiteral("DELETE FROM ERARIO WHERE serieprima = ?"), {serieprima});
}

// Gives back what the registration took from due dates, newest use first. The order matters when
// one due date was used twice: of 100, a first use takes 30 and a second consumes the remaining
// 70. Going backwards, the row is reinserted with 70 and then raised by 30 to 100; going forwards,
// the update for the 30 would find no row and throw.
void RestituisciCrediti(db::Database &main, int protocollo)
{
    for (const QVariantHash &u : LeggiRighe(
             main,
             QStringLiteral("SELECT Seriescad, Importo, Eliminata, serieprima, ScadProtocollo, scadenza, "
                            "Rata, tiposcadenza, Distinta, Note, banca, conto FROM CREDITIUSATI "
                            "WHERE Protocollo = ? ORDER BY Id DESC"),
             {protocollo})) {
        const auto c = [&](const char *colonna) { return u.value(QLatin1String(colonna)); };
        // The due date's own registration is gone: its debt went with it, nothing comes back.
        const QVariant proprietaria = c("SCADPROTOCOLLO");
        // A use without an owning registration skips this check and is given back. A skipped use
        // is still removed by the final delete.
        if (!proprietaria.isNull() &&
            main.SelectValue(QStringLiteral("SELECT 1 FROM REGISTRO WHERE Protocollo = ?"), {proprietaria})
                .isNull())
            continue;
        // A consumed due date no longer has a row, so it is rebuilt from the snapshot under its
        // old Seriescad, which lets older uses find it again.
        if (Testo(u, "ELIMINATA").trimmed() == QLatin1String("S")) {
            // Rata is the amount left just before that use, not the original one, so Importo must
            // not be added as well.
            main.ExecSQL(
                QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata, "
                               "tiposcadenza, Distinta, Note, banca, conto) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {c("SERIESCAD"), c("SERIEPRIMA"), c("SCADPROTOCOLLO"), c("SCADENZA"), c("RATA"),
                 c("TIPOSCADENZA"), c("DISTINTA"), c("NOTE"), c("BANCA"), c("CONTO")});
        } else if (main.ExecSQL(QStringLiteral("UPDATE SCADENZE SET Rata = Rata + ? WHERE Seriescad = ?"),
                                {c("IMPORTO"), c("SERIESCAD")}) != 1) {
            // The date is there to tell the user which due date is blocked; without one, the
            // generic message is used. The exception leaves the uses already given back in the
            // database for the caller to roll back.
            const QVariant scadenza = c("SCADENZA");
            throw db::Error(
                scadenza.isNull()
                    ? QStringLiteral("Credito utilizzato dal documento non più presente in archivio!")
                    : QStringLiteral("La scadenza del %1 saldata da questa registrazione è stata chiusa da "
                                     "un'altra registrazione: eliminare prima quella.")
                          .arg(DayText(scadenza)));
        }
    }
    // Done after the loop, once nothing has thrown. Were the rows to remain, a second call would
    // add the same amounts again.
    main.ExecSQL(QStringLiteral("DELETE FROM CREDITIUSATI WHERE Protocollo = ?"), {protocollo});
}

// Must run before the due date is reduced or deleted, since it copies the row as it stands and
// RestituisciCrediti relies on that earlier Rata. If the row is already gone, the select finds
// nothing and no use is recorded, without an error.
void RegistraScadenzaUsata(db::Database &main, int protocollo, int seriescad, double preso, bool consumata)
{
    // For a consumed due date the amount is bound as null, so COALESCE records the whole Rata and
    // `preso` is ignored. Otherwise, taking 30 of 100 stores Importo 30 and Rata 100 with "N", and
    // 30 is what gets added back.
    main.ExecSQL(
        QStringLiteral("INSERT INTO CREDITIUSATI (Protocollo, Seriescad, Importo, Eliminata, serieprima, "
                       "ScadProtocollo, scadenza, Rata, tiposcadenza, Distinta, Note, banca, conto) "
                       "SELECT ?, Seriescad, COALESCE(?, Rata), ?, serieprima, protocollo, scadenza, Rata, "
                       "tiposcadenza, Distinta, Note, banca, conto FROM SCADENZE WHERE Seriescad = ?"),
        {protocollo, consumata ? QVariant() : QVariant(preso),
         consumata ? QStringLiteral("S") : QStringLiteral("N"), seriescad});
}

} // namespace documents
