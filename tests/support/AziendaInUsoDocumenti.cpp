// The company in use: documents registered as the document form registers them, from its working
// tables through the registration and its stock part, so that journal, VAT, due dates, credits,
// commissions, stock movements, invoiced delivery notes and delivered orders agree.

#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "documents/Magazzino.h"
#include "documents/Registrazione.h"
#include "documents/Tabelle.h"
#include "documents/Totali.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "support/AziendaInUsoParti.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

namespace test::in_uso {

namespace {

// Carries one document from its description to the database. Registra reads the model and the
// subject, fills the header and lets Linea fill the lines in temporary working tables, then runs
// the registration with the stock part attached and files the resulting keys by name.
class Registratore {
public:
    explicit Registratore(Costruzione &c) : m_c(c) {}

    // Registers the document and names its lines' movements "<name> <article code>".
    void Registra(const Documento &d)
    {
        // Values are used by position below: 0 type, 1 CAUSALE, 2 PUNTATORE, 3 series, 4
        // REGISTRACONTABILI, 5 NUMERAZIONE. The TRIMs matter because padded columns would fail the
        // comparisons with "S" and the empty test on the series.
        const QVariantList modello =
            Leggi(QStringLiteral("SELECT TRIM(TIPO), TRIM(CAUSALE), TRIM(PUNTATORE), "
                                 "TRIM(SERIE), TRIM(REGISTRACONTABILI), TRIM(NUMERAZIONE) "
                                 "FROM MODELLI WHERE CODICE = ?"),
                  {d.modello});
        const QVariantList causale =
            Leggi(QStringLiteral(
                      "SELECT TRIM(Ark_Rif), TRIM(Tipo_Mov), TRIM(causale) FROM CODMAG WHERE id_mag = ?"),
                  {modello.at(1)});
        // Decides which table the subject is read from and, further down, whether an agent
        // applies.
        const bool vendita = causale.at(0).toString() == QLatin1String("Clienti");
        const bool contabile = modello.at(4).toString() == QLatin1String("S");
        // A receipt may have no subject. Its code is then 0 and the list holds seven null values,
        // so positions 0 to 6 can still be read below without a test.
        const int codice = d.soggetto.isEmpty() ? 0 : m_c.Chiave(d.soggetto);
        const QVariantList soggetto =
            codice == 0
                ? QVariantList(7)
                : Leggi(QStringLiteral("SELECT nominativo, Indirizzo, Cap, Citta, Prov, Part_Iva, COD_AGE "
                                       "FROM %1 WHERE Cod_Cli = ?")
                            .arg(vendita ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI")),
                        {codice});

        // The working tables of one document, as a document form holds them while it is open.
        documents::TabelleDocumento tabelle(m_c.dati.Database3);
        // Linea reaches the working tables through this pointer, so it must be set before the
        // first line is written.
        m_tabelle = &tabelle;
        // Runs on the error paths too. Being declared after `tabelle`, it closes the tables and
        // clears the pointer before that object is destroyed.
        const auto chiudi = qScopeGuard([&] {
            tabelle.Chiudi(false);
            m_tabelle = nullptr;
        });
        // The tables are created first and opened next; the header table is used only after both.
        tabelle.CreaTabelle(1);
        tabelle.ApriDocumento(false);
        db::Table &t = *tabelle.Int;
        t.Append();
        const auto set = [&](const char *campo, const QVariant &valore) {
            t.FieldByName(QLatin1String(campo)).SetValue(valore);
        };
        // The subject's data cut to the header's fields, as the header copies them.
        const auto copia = [&](const char *campo, const QVariant &valore) {
            // A text longer than the field is cut to its size, so 60 characters in a field of 40
            // keep the first 40. A size of 0 means no limit is applied. Null values become empty
            // text.
            db::Field &field = t.FieldByName(QLatin1String(campo));
            field.SetValue(field.Size() > 0 ? valore.toString().left(field.Size()) : valore.toString());
        };
        // A model without a series of its own falls back to "A".
        const QString serie =
            modello.at(3).toString().isEmpty() ? QStringLiteral("A") : modello.at(3).toString();
        // A model with NUMERAZIONE "S" takes the counter of its series plus one: a counter at 7
        // for "SerieA" gives number 8. Other models use the number the caller supplies in the
        // document.
        const int numero = modello.at(5).toString() == QLatin1String("S")
                               ? m_c.dati.Progressivo(modello.at(2).toString(),
                                                      QStringLiteral("Serie") + serie, QStringLiteral("R")) +
                                     1
                               : d.numero;
        set("Documento", d.modello);
        set("Tipo", modello.at(0));
        set("Causale", modello.at(1));
        set("Data", d.data);
        set("DataRiferimento", d.data);
        set("Numero", numero);
        set("Serie", serie);
        set("Divisa", QStringLiteral("EUR"));
        set("Codice", codice);
        copia("Descrizione", soggetto.at(0));
        copia("Indirizzo", soggetto.at(1));
        copia("Cap", soggetto.at(2));
        copia("Citta", soggetto.at(3));
        copia("Prov", soggetto.at(4));
        copia("PartitaIva", soggetto.at(5));
        // A registered subject without a VAT number gets a fixed tax code instead. A document with
        // no subject, code 0, gets neither.
        if (codice > 0 && soggetto.at(5).toString().isEmpty())
            set("CodiceFiscale", QStringLiteral("DLLNCL80A01C933X"));
        // Payments are filed under the prefix "pagamento ", and the one key goes into two header
        // fields that must agree.
        const int pagamento = m_c.Chiave(QStringLiteral("pagamento ") + d.pagamento);
        set("Pagamento", pagamento);
        set("Cod_Pag", pagamento);
        // Needs both a sale and a subject with an agent. With no subject the value at 6 is null,
        // so the block is skipped and AGENTI is not queried.
        if (vendita && !soggetto.at(6).isNull()) {
            set("Agente", soggetto.at(6));
            set("Cod_Age", soggetto.at(6));
            set("Prov1",
                m_c.Value(QStringLiteral("SELECT Prov1 FROM AGENTI WHERE Cod_Cli = ?"), {soggetto.at(6)}));
        }
        if (d.crediti > 0) set("Crediti", d.crediti);
        // The header is posted before the lines are written and before the registration reads it.
        t.Post();
        int rigo = 0;
        // Row numbers start from 1 and follow the order of the list. Lot details and the deposit
        // find their line by this number.
        for (const Rigo &r : d.righe)
            Linea(r, modello.at(1).toString(), ++rigo);
        // The deposit is put on row 1, so it can only be written once the lines exist; a document
        // without lines would store none.
        if (d.cauzione > 0)
            m_c.dati.Database3->ExecSQL(QStringLiteral("UPDATE \"%1\" SET Cauzione = ? WHERE Rigo = 1")
                                            .arg(tabelle.NomeCopia(documents::Copia::Mov)),
                                        {d.cauzione});

        // Supplies the state a form would hold. The payment panel and suspended VAT follow the
        // accounting flag, while the agent panel needs a sale as well.
        documents::StatoRegistrazione stato;
        stato.arkRif = causale.at(0).toString();
        stato.tipoMov = causale.at(1).toString();
        stato.causaleMag = causale.at(2).toString();
        stato.pannelloPagamento = contabile;
        stato.pannelloAgente = vendita && contabile;
        stato.ivaSospesaVisibile = contabile;
        stato.serieVisibile = true;
        // The registration wants the internal key of the rate, which is looked up from its
        // readable ID.
        stato.aliquotaIvaStandard =
            m_c.Value(QStringLiteral("SELECT cod_iva FROM IVA WHERE ID_IVA = '22'")).toInt();
        stato.opzioni = documents::OpzioniTotali::DaImpostazioni(false, false);
        stato.dataRegistrazione = d.data;
        // No one is there to answer, so questions get yes and each text is kept. The list is
        // captured by reference and declared ahead of the registration that uses the callbacks;
        // its texts explain a failure below.
        QStringList mostrati;
        documents::DialoghiRegistrazione dialoghi;
        dialoghi.domanda = [&](const QString &testo) {
            mostrati << testo;
            return true;
        };
        dialoghi.informazione = [&](const QString &testo) { mostrati << testo; };
        dialoghi.avviso = [&](const QString &testo) { mostrati << testo; };
        documents::Registrazione registrazione(tabelle, stato, dialoghi);
        // The stock part has its own context. Its arkRif, causaleMag and date are taken from the
        // same sources as the registration's state, so the two halves describe the same document.
        documents::ContestoMagazzino contesto;
        contesto.arkRif = stato.arkRif;
        contesto.causaleMag = stato.causaleMag;
        contesto.modoAggiornaListini = QStringLiteral("Ignora");
        contesto.dataRegistrazione = d.data;
        contesto.formatoPrezzo = QStringLiteral("###,###,##0.00");
        contesto.formatoDisplay = QStringLiteral("###,###,##0.00");
        documents::MovimentiMagazzino magazzino(tabelle, *m_c.dati.Database2, *m_c.dati.Database3, contesto,
                                                dialoghi);
        // The stock part must be attached before Registra is called, so that movements are written
        // along with the document.
        documents::CollegaMagazzino(registrazione, magazzino, false);
        // A refusal comes back as false rather than as an exception. It is turned into one here,
        // with the collected messages as the reason.
        if (!registrazione.Registra())
            throw db::Error(QStringLiteral("Azienda in uso: %1 non registrato: %2")
                                .arg(d.nome, mostrati.join(QLatin1Char('|'))));
        // From here on the document can be found by name, which is how later documents, the
        // journal and the till refer to it.
        m_c.Dai(d.nome, registrazione.Serieprima());
        // A line's movement is looked up by document and article, taking the highest key. When an
        // article appears twice, as CAF250 in "carico torrefazione", both passes find the same
        // movement and the name stands for the later one.
        for (const Rigo &r : d.righe)
            m_c.Dai(
                d.nome + QLatin1Char(' ') + r.articolo,
                m_c.Value(QStringLiteral("SELECT MAX(Seriemag) FROM MAGAZZINO WHERE serieprima = ? AND "
                                         "CodiceArticolo = ?"),
                          {registrazione.Serieprima(), m_c.Chiave(QStringLiteral("articolo ") + r.articolo)})
                    .toInt());
    }

private:
    // Returns the first row as a list in column order, so callers depend on the order of their
    // SELECT.
    QVariantList Leggi(const QString &sql, const QVariantList &params)
    {
        QSqlQuery q = m_c.main.Run(sql, params);
        QVariantList valori;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                valori << q.value(i);
        q.finish();
        // A missing row stops the setup, which lets callers index the result without checking its
        // length.
        if (valori.isEmpty()) throw db::Error(QStringLiteral("Azienda in uso: nessuna riga per %1").arg(sql));
        return valori;
    }

    // Writes a line straight into the working table. The VAT rate is not given by the caller: it
    // comes from the article through its REPARTI row to IVA, and the inner joins make an article
    // lacking either fail in Leggi.
    void Linea(const Rigo &r, const QString &idMag, int rigo)
    {
        const int codArt = m_c.Chiave(QStringLiteral("articolo ") + r.articolo);
        const QVariantList articolo =
            Leggi(QStringLiteral(
                      "SELECT a.Descriz, a.Cod_Rep, i.cod_iva, i.ali_iva FROM ARTICOLI a JOIN REPARTI r "
                      "ON r.cod_rep = a.Cod_Rep JOIN IVA i ON i.cod_iva = r.cod_iva WHERE a.Cod_Art = ?"),
                  {codArt});
        const double aliquota = articolo.at(3).toDouble();
        // Both totals stay unrounded here and are rounded when stored. Three pieces at 16.31 less
        // 10% give 48.93 x 0.9 = 44.037, and at a rate of 22 the total with VAT is 53.72514; the
        // two-decimal columns then get 44.04 and 53.73.
        const double totale = r.quantita * r.prezzo * (1 - r.sconto / 100);
        const double totaleIC = totale * (1 + aliquota / 100);
        // The quantity goes into Confezione with Colli fixed at 1, so their product is the
        // quantity sold. Unit prices are stored before the discount, which travels separately in
        // Sc1. SerieOrd receives the key named by `evade` and SerieFat the one named by `fattura`;
        // 0 means no link.
        m_c.dati.Database3->ExecSQL(
            QStringLiteral(
                "INSERT INTO \"%1\" (CodiceArticolo, CodiceProdotto, Prodotto, Descrizione, Colli, "
                "Confezione, ColliOmaggio, ConfezioneOmaggio, UnitarioIE, UnitarioIC, Sc1, Sc2, Sc3, "
                "Sc4, Cod_Iva, Aliquota, Cod_Rep, Id_Mag, Magazzino, Visualizza, TotaleFIE, TotaleAIE, "
                "TotaleFIC, TotaleAIC, Rigo, SerieOrd, SerieFat, Provv, Extra, ValoreOmaggioIE, "
                "ValoreOmaggioIC, Spese) VALUES (?, ?, ?, ?, 1, ?, 0, 0, ?, ?, ?, 0, 0, 0, ?, ?, ?, ?, "
                "1, 1, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0)")
                .arg(m_tabelle->NomeCopia(documents::Copia::Mov)),
            {codArt, m_c.Chiave(QStringLiteral("codice ") + r.articolo), r.articolo, articolo.at(0),
             r.quantita, r.prezzo, r.prezzo * (1 + aliquota / 100), r.sconto, articolo.at(2), aliquota,
             articolo.at(1), idMag, documents::ArrotondaImporto(totale, 2), documents::ArrotondaUnita(totale),
             documents::ArrotondaImporto(totaleIC, 2), documents::ArrotondaUnita(totaleIC), rigo,
             r.evade.isEmpty() ? 0 : m_c.Chiave(r.evade), r.fattura.isEmpty() ? 0 : m_c.Chiave(r.fattura)});
        // The lot is a detail row tied to its line by the same Rigo, and it covers the whole
        // quantity. Goods from two lots therefore need two lines.
        if (!r.lotto.isEmpty())
            m_c.dati.Database3->ExecSQL(
                QStringLiteral(
                    "INSERT INTO \"%1\" (Rigo, Cod_Alt, Quantita, Dettaglio, Omaggio, Visualizza, ColliN, "
                    "ColliO) VALUES (?, ?, ?, ?, 0, 1, 1, 0)")
                    .arg(m_tabelle->NomeCopia(documents::Copia::Det)),
                {rigo, m_c.Chiave(QStringLiteral("codice ") + r.articolo), r.quantita, r.lotto});
    }

    Costruzione &m_c;
    // Borrowed, not owned: it points to a local of Registra and is null outside that call.
    documents::TabelleDocumento *m_tabelle = nullptr;
};

} // namespace

// The entry point shared with the till. A new Registratore serves each document, so no state
// passes from one to the next except the names filed in `c`.
void RegistraDocumento(Costruzione &c, const Documento &d)
{
    try {
        Registratore(c).Registra(d);
    } catch (const std::exception &error) {
        // Many lookups can fail with messages that do not say which document was being built, so
        // the name is added here and the error leaves as db::Error.
        throw db::Error(
            QStringLiteral("Azienda in uso, %1: %2").arg(d.nome, QString::fromUtf8(error.what())));
    }
}

// The order of the calls follows what documents need from each other, not their dates: purchases
// come before sales, and a document named by another is registered before it. The names are used
// by the other parts of the setup, so renaming one breaks their lookups.
void RegistraDocumenti(Costruzione &c)
{
    // Binds `c` once so that the calls below pass just the document.
    struct {
        Costruzione &c;
        void Registra(const Documento &d) { RegistraDocumento(c, d); }
    } r{c};
    const QString rossi = QStringLiteral("cliente ") + kClienteConCrediti;
    const QString lungo = QStringLiteral("cliente ") + kClienteNomeLungo;
    const QString niccolo = QStringLiteral("cliente Dell'Orto Niccolò");
    const QString hotel = QStringLiteral("cliente Hôtel Bellevue di Müller Jürgen & C. S.a.s.");
    // The goods came in from the suppliers.
    r.Registra({QStringLiteral("carico cartiera"),
                QStringLiteral("FAC"),
                QStringLiteral("fornitore F001"),
                c.Giorno(40),
                QStringLiteral("Ri.Ba. 30/60 gg fm"),
                {{QStringLiteral("QUA04"), 200, 1.10}, {QStringLiteral("RIS500"), 40, 3.40}},
                0,
                1187});
    r.Registra({QStringLiteral("carico cancelleria"),
                QStringLiteral("FAC"),
                QStringLiteral("fornitore F003"),
                c.Giorno(39),
                QStringLiteral("Rimessa diretta"),
                {{QStringLiteral("PEN01"), 500, 0.45},
                 {QStringLiteral("ZAI01"), 12, 18.50},
                 {QStringLiteral("CALC"), 15, 9.80},
                 {QStringLiteral("RIC01"), 5, 11.00}},
                0,
                77});
    // The coffee arrives in two lots, 36 and 24 pieces, hence two lines for one article. "fattura
    // lungo" later takes 12 from L2607A, which must have come in first.
    r.Registra({QStringLiteral("carico torrefazione"),
                QStringLiteral("FAC"),
                QStringLiteral("fornitore F002"),
                c.Giorno(38),
                QStringLiteral("Bonifico 30 gg"),
                {NelLotto({QStringLiteral("CAF250"), 36, 2.30}, QStringLiteral("L2607A")),
                 NelLotto({QStringLiteral("CAF250"), 24, 2.30}, QStringLiteral("L2611B"))},
                0,
                5521});
    // Sales on credit: invoices, a credit note that leaves the customer credits.
    r.Registra({QStringLiteral("fattura rossi"),
                QStringLiteral("FT"),
                rossi,
                c.Giorno(30),
                QStringLiteral("Ri.Ba. 30/60 gg fm"),
                {{QStringLiteral("ZAI01"), 2, 32.70}, {QStringLiteral("CALC"), 3, 16.31, 10}}});
    r.Registra({QStringLiteral("nota rossi"),
                QStringLiteral("NC"),
                rossi,
                c.Giorno(25),
                QStringLiteral("Ri.Ba. 30/60 gg fm"),
                {{QStringLiteral("CALC"), 1, 16.31}}});
    // The journal settles 50 of this invoice's first due date, so it must keep a payment that
    // produces one.
    r.Registra({QStringLiteral("fattura hotel"),
                QStringLiteral("FT"),
                hotel,
                c.Giorno(20),
                QStringLiteral("Rid 30 gg"),
                {{QStringLiteral("RIS500"), 10, 5.66}, {QStringLiteral("PEN01"), 100, 0.98}}});
    r.Registra({QStringLiteral("fattura niccolo"),
                QStringLiteral("FT"),
                niccolo,
                c.Giorno(12),
                QStringLiteral("Tratta 60 gg"),
                {{QStringLiteral("QUA04"), 30, 2.05}}});
    // Its day matters: the financing selects documents between Giorno(16) and Giorno(13), and this
    // is the invoice dated inside that window.
    r.Registra({QStringLiteral("fattura lungo"),
                QStringLiteral("FT"),
                lungo,
                c.Giorno(14),
                QStringLiteral("Bonifico 30 gg"),
                {NelLotto({QStringLiteral("CAF250"), 12, 3.55}, QStringLiteral("L2607A"))}});
    r.Registra({QStringLiteral("fattura circolo"),
                QStringLiteral("FT"),
                QStringLiteral("cliente Circolo Ricreativo San Nicolò"),
                c.Giorno(9),
                QStringLiteral("Cambiale 90 gg"),
                {{QStringLiteral("RIS500"), 4, 5.66}, {QStringLiteral("CONS"), 1, 4.10}}});
    // Delivery notes: two of them invoiced by a deferred invoice, the third still open.
    r.Registra({QStringLiteral("ddt 1"),
                QStringLiteral("DDT"),
                lungo,
                c.Giorno(18),
                QStringLiteral("Bonifico 30 gg"),
                {{QStringLiteral("PEN01"), 50, 0.82}, {QStringLiteral("RIS500"), 5, 5.08}}});
    r.Registra({QStringLiteral("ddt 2"),
                QStringLiteral("DDT"),
                lungo,
                c.Giorno(11),
                QStringLiteral("Bonifico 30 gg"),
                {{QStringLiteral("QUA04"), 40, 1.80}}});
    r.Registra({QStringLiteral("ddt 3"),
                QStringLiteral("DDT"),
                lungo,
                c.Giorno(3),
                QStringLiteral("Bonifico 30 gg"),
                {{QStringLiteral("CALC"), 2, 14.34}}});
    // The last value of a line names the delivery note it invoices, by document name. Articles,
    // quantities and prices repeat those of "ddt 1" and "ddt 2"; "ddt 3" is named nowhere here and
    // so stays open.
    r.Registra({QStringLiteral("fattura differita"),
                QStringLiteral("FD"),
                lungo,
                c.Giorno(0),
                QStringLiteral("Bonifico 30 gg"),
                {{QStringLiteral("PEN01"), 50, 0.82, 0, {}, QStringLiteral("ddt 1")},
                 {QStringLiteral("RIS500"), 5, 5.08, 0, {}, QStringLiteral("ddt 1")},
                 {QStringLiteral("QUA04"), 40, 1.80, 0, {}, QStringLiteral("ddt 2")}}});
    // A customer order, delivered in part by an invoice; a quote; an order to a supplier.
    r.Registra({QStringLiteral("ordine rossi"),
                QStringLiteral("OC"),
                rossi,
                c.Giorno(15),
                QStringLiteral("Ri.Ba. 30/60 gg fm"),
                {{QStringLiteral("QUA04"), kOrdinato, 2.05}, {QStringLiteral("ZAI01"), 1, 32.70}}});
    // The fifth value names the order line being delivered, as document plus article, so it
    // resolves to a stock movement key and not to a document key as with delivery notes. The
    // order's ZAI01 line is left untouched.
    r.Registra({QStringLiteral("consegna rossi"),
                QStringLiteral("FT"),
                rossi,
                c.Giorno(8),
                QStringLiteral("Ri.Ba. 30/60 gg fm"),
                {{QStringLiteral("QUA04"), kConsegnato, 2.05, 0, QStringLiteral("ordine rossi QUA04")}}});
    r.Registra({QStringLiteral("preventivo hotel"),
                QStringLiteral("PRE"),
                hotel,
                c.Giorno(5),
                QStringLiteral("Rid 30 gg"),
                {{QStringLiteral("CALC"), 10, 15.50}, {QStringLiteral("ZAI01"), 10, 30.00}}});
    r.Registra({QStringLiteral("ordine cartiera"),
                QStringLiteral("OF"),
                QStringLiteral("fornitore F001"),
                c.Giorno(2),
                QStringLiteral("Ri.Ba. 30/60 gg fm"),
                {{QStringLiteral("QUA04"), 100, 1.10}}});
}

} // namespace test::in_uso
