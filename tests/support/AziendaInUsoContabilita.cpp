// The company in use: the journal and the bank. Registrations go through the journal window's
// logic, the bank batch and the financing through the bank windows' registrations.

#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "bookkeeping/Accolli.h"
#include "bookkeeping/Presentazioni.h"
#include "bookkeeping/Primanota.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "support/AziendaInUsoParti.h"

#include <QDateTime>
#include <QSqlQuery>

namespace test::in_uso {

namespace {

// Callers spell accounts by their textual ID, such as "1002", while the journal lines, the
// templates and the bank batch take the numeric Cod_Sub found here.
int Sottoconto(Costruzione &c, const char *id)
{
    return c.Value(QStringLiteral("SELECT Cod_Sub FROM SOTTOCONTI WHERE ID_SUB = ?"), {QLatin1String(id)})
        .toInt();
}

// The same translation for MASTRI. A posting line carries both keys, so calls come in pairs, as
// "10" with "1002".
int Mastro(Costruzione &c, const char *id)
{
    return c.Value(QStringLiteral("SELECT Cod_Mas FROM MASTRI WHERE ID_MAS = ?"), {QLatin1String(id)})
        .toInt();
}

// The posting templates the journal offers.
void Modelli(Costruzione &c)
{
    // The rows array is fixed at two, one "D" and one "A" per template. A template given fewer
    // rows would leave null pointers for the insert loop, and a third row needs a larger bound.
    const struct {
        const char *descrizione;
        struct {
            const char *mastro, *sottoconto, *segno, *descrizione;
        } righe[2];
    } modelli[] = {
        {"Spese bancarie",
         {{"50", "5001", "D", "Spese e commissioni bancarie"}, {"10", "1002", "A", "Addebito in conto"}}},
        {"Versamento contanti",
         {{"10", "1002", "D", "Versamento in banca"}, {"10", "1001", "A", "Prelievo cassa"}}},
    };
    // One transaction spans both templates, so a head is not committed without its rows.
    db::Transaction transazione(c.main);
    for (const auto &m : modelli) {
        // The key is drawn before the head is written because the head and its rows all carry it.
        const int schema = c.dati.Puntatore(QStringLiteral("cod_schema"), QStringLiteral("W"));
        c.Exec(QStringLiteral("INSERT INTO MODPRIMA (Cod_Schema, Des_Schema) VALUES (?, ?)"),
               {schema, QString::fromUtf8(m.descrizione)});
        // The signs are plain ASCII and go in as Latin-1, while descriptions are decoded as UTF-8
        // so that accented text would survive.
        for (const auto &r : m.righe)
            c.Exec(QStringLiteral(
                       "INSERT INTO DETTPRIMA (COD_SCHEMA, Cod_Mas, Cod_Sub, Segno, Descrizione) VALUES "
                       "(?, ?, ?, ?, ?)"),
                   {schema, Mastro(c, r.mastro), Sottoconto(c, r.sottoconto), QLatin1String(r.segno),
                    QString::fromUtf8(r.descrizione)});
    }
    transazione.Commit();
}

// One journal registration, built in steps: the constructor fills the head in Table1, Riga and
// Salda add lines to Table2, and Registra hands the whole to the journal logic. Nothing registers
// on destruction, so a movement without that last call is not recorded by this class.
class Movimento {
public:
    Movimento(Costruzione &c, const QString &tipo, const QDate &data) : m_p(c.dati)
    {
        // Crea comes before Table1 is dereferenced. The head is then edited rather than appended,
        // which relies on Crea leaving a current row there.
        m_p.Crea();
        db::Table &t = *m_p.Table1;
        t.Edit();
        t.FieldByName(QStringLiteral("TipoReg")).SetAsString(tipo);
        t.FieldByName(QStringLiteral("DataReg")).SetAsDate(data);
        t.FieldByName(QStringLiteral("DataRif")).SetAsDate(data);
        t.Post();
    }
    // Appends a line. The side is told by `segno`, "D" or "A", and the callers here pass positive
    // amounts for both.
    void Riga(const QString &segno, double importo, int codMas, int codSub, const QString &descrizione)
    {
        db::Table &t = *m_p.Table2;
        t.Append();
        t.FieldByName(QStringLiteral("SEGNO")).SetAsString(segno);
        t.FieldByName(QStringLiteral("Importo")).SetAsFloat(importo);
        t.FieldByName(QStringLiteral("COD_MAS")).SetAsInteger(codMas);
        t.FieldByName(QStringLiteral("COD_SUB")).SetAsInteger(codSub);
        t.FieldByName(QStringLiteral("Descrizione")).SetAsString(descrizione);
        t.Post();
        // Runs after the post, so that the balance is worked out with the new line already in the
        // table.
        m_p.CalcolaSaldo();
    }
    // The subject's line settling its due date `seriescad` with `importo`.
    void Salda(int codMas, int codSub, int seriescad, double importo)
    {
        // SaldaScadenze takes a list, so the due date wanted is picked by key out of those the
        // journal reports for this account.
        QList<bookkeeping::ScadenzaAperta> scelta;
        for (const bookkeeping::ScadenzaAperta &s : m_p.ScadenzeConto(codMas, codSub))
            if (s.seriescad == seriescad) scelta << s;
        // An empty list means the due date is not open for this account. Stopping here keeps the
        // movement from gaining a line that settles nothing.
        if (scelta.size() != 1)
            throw db::Error(QStringLiteral("Azienda in uso: scadenza %1 non aperta").arg(seriescad));
        // The credit line is posted first and the due date settled afterwards, so the settlement
        // finds its line in the table.
        Riga(QStringLiteral("A"), importo, codMas, codSub, QStringLiteral("Incasso"));
        m_p.SaldaScadenze(scelta, false);
        // The amount is written again after the settlement, so that a part payment keeps `importo`
        // whatever the settlement left in the line. First() goes to the first line of the
        // movement, so Salda must be called before any Riga, or the amount would land on another
        // line. The balance is recomputed by the Riga that follows.
        db::Table &t = *m_p.Table2;
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("Importo")).SetAsFloat(importo);
        t.Post();
    }
    void Registra()
    {
        // The journal reports its refusals as a list of messages. They are joined with "|" into
        // one db::Error, the type the other failures raised here use.
        try {
            m_p.Registra();
        } catch (const bookkeeping::PrimanotaError &error) {
            throw db::Error(QStringLiteral("Azienda in uso: movimento non registrato: ") +
                            error.Messages().join(QLatin1Char('|')));
        }
    }

private:
    bookkeeping::Primanota m_p;
};

// The first open due date of a registered document, and its amount.
std::pair<int, double> PrimaScadenza(Costruzione &c, const QString &documento)
{
    // Ordering by date and then by key makes the choice repeatable when two due dates fall on the
    // same day.
    QSqlQuery q =
        c.main.Run(QStringLiteral("SELECT FIRST 1 Seriescad, Rata FROM SCADENZE WHERE serieprima = ? ORDER "
                                  "BY scadenza, Seriescad"),
                   {c.Chiave(documento)});
    if (!q.next()) throw db::Error(QStringLiteral("Azienda in uso: %1 senza scadenze").arg(documento));
    // The values are copied out before finish(), which ends the result set they are read from.
    const std::pair<int, double> s{q.value(0).toInt(), q.value(1).toDouble()};
    q.finish();
    return s;
}

// Each movement lives in its own block, so its journal object is destroyed before the next one is
// created. Both sides of a movement carry the same amount, as 12.50 in "D" and 12.50 in "A".
void Movimenti(Costruzione &c)
{
    const QString generico = QStringLiteral("Generico");
    {
        Movimento m(c, generico, c.Giorno(6));
        m.Riga(QStringLiteral("D"), 12.50, Mastro(c, "50"), Sottoconto(c, "5001"),
               QStringLiteral("Spese tenuta conto ottobre"));
        m.Riga(QStringLiteral("A"), 12.50, Mastro(c, "10"), Sottoconto(c, "1002"),
               QStringLiteral("Addebito in conto"));
        m.Registra();
    }
    {
        // Both lines stay under "10": 500 leaves "1001" and enters "1002".
        Movimento m(c, generico, c.Giorno(1));
        m.Riga(QStringLiteral("D"), 500, Mastro(c, "10"), Sottoconto(c, "1002"),
               QStringLiteral("Versamento contanti"));
        m.Riga(QStringLiteral("A"), 500, Mastro(c, "10"), Sottoconto(c, "1001"),
               QStringLiteral("Prelievo cassa"));
        m.Registra();
    }
    // The hotel paid part of its invoice's due date by bank transfer.
    {
        const int clienti = Mastro(c, "01");
        const int hotel = c.Chiave(QStringLiteral("cliente Hôtel Bellevue di Müller Jürgen & C. S.a.s."));
        // The amount due is not needed because the payment is fixed at 50. The invoice lines come
        // to 10 x 5.66 + 100 x 0.98 = 154.60 before VAT, and the cast only quiets the warning
        // about the unused name.
        const auto [seriescad, rata] = PrimaScadenza(c, QStringLiteral("fattura hotel"));
        (void)rata;
        Movimento m(c, QStringLiteral("Pagamento"), c.Giorno(4));
        // Comes before the "D" line because Salda rewrites the first line of the movement.
        m.Salda(clienti, hotel, seriescad, 50);
        m.Riga(QStringLiteral("D"), 50, Mastro(c, "10"), Sottoconto(c, "1002"),
               QStringLiteral("Bonifico ricevuto"));
        m.Registra();
    }
}

// The receipts of the first invoice presented to the bank; the later ones wait as notes.
void Distinta(Costruzione &c)
{
    QList<bookkeeping::Appunto> scadenze;
    QSqlQuery q = c.main.Run(QStringLiteral("SELECT Seriescad, TipoScadenza, Scadenza, Rata FROM SCADENZE "
                                            "WHERE serieprima = ? ORDER BY scadenza"),
                             {c.Chiave(QStringLiteral("fattura rossi"))});
    // Seriescad is used twice, as the number that identifies the due date and as text in the last
    // member.
    while (q.next())
        scadenze << bookkeeping::Appunto{q.value(0).toInt(), q.value(1).toString(), q.value(2).toDate(),
                                         q.value(3).toDouble(), q.value(0).toString()};
    // The rows are all in the list by now, so the cursor is released before the batch is
    // registered on the same connection.
    q.finish();
    bookkeeping::Distinta distinta;
    distinta.numero = 1;
    distinta.banca = Sottoconto(c, "1002");
    distinta.data = c.Giorno(7);
    bookkeeping::RegistraDistinta(c.main, distinta, scadenze);
}

// A financing company pays the agent's customer invoice and is repaid in three instalments.
void Finanziamento(Costruzione &c)
{
    const int agente = c.Chiave(QStringLiteral("agente AG2"));
    db::Query query(c.dati.Database2);
    // The window runs from the older day to the newer, since a larger argument of Giorno is
    // further back. "fattura lungo", dated Giorno(14), falls between 16 and 13, so moving that
    // invoice or these days can empty the selection.
    bookkeeping::ApriDocumentiAgente(query, agente, c.Giorno(16), c.Giorno(13));
    bookkeeping::RichiestaFinanziamento r;
    r.agente = agente;
    r.intestazione = c.Chiave(QStringLiteral("cliente Credito al Consumo Veneto S.p.A."));
    r.tipoScadenza = QStringLiteral("Rid");
    // The same window as text. It must be kept in step with the dates given to
    // ApriDocumentiAgente.
    r.dal = c.Giorno(16).toString(QStringLiteral("dd/MM/yyyy"));
    r.al = c.Giorno(13).toString(QStringLiteral("dd/MM/yyyy"));
    for (query.First(); !query.Eof(); query.Next()) {
        const auto f = [&](const char *name) -> db::Field & {
            return query.FieldByName(QLatin1String(name));
        };
        // The members are filled by position, so this order has to follow the declaration of
        // DocumentoFinanziato.
        r.documenti << bookkeeping::DocumentoFinanziato{f("CODICE").AsInteger(),
                                                        f("TIPODOC").AsString(),
                                                        f("NUMDOC").AsString(),
                                                        f("DATADOC").AsDate(),
                                                        Money::FromDouble(f("TOTALE").AsFloat()),
                                                        f("SERIESCAD").AsInteger(),
                                                        f("PROTOCOLLO").AsInteger(),
                                                        f("SERIEPRIMA").AsInteger(),
                                                        f("RATA").AsFloat()};
        // The selected total is summed as Money, from the value just stored, rather than as
        // floating point.
        r.parametri.selezione += r.documenti.last().totale;
    }
    query.Close();
    // Without this check an empty window would go on to register a financing of no documents.
    if (r.documenti.isEmpty())
        throw db::Error(QStringLiteral("Azienda in uso: nessun documento da finanziare"));
    r.parametri.coefficente = 1.05;
    r.parametri.pagamenti = 3;
    r.parametri.data = c.Giorno(10);
    r.parametri.provvigione = 2;
    r.parametri.fineMese = true;
    // The returned key is filed under a name, as the documents' keys are.
    c.Dai(QStringLiteral("finanziamento"), bookkeeping::RegistraFinanziamento(c.dati, r));
}

// The exchange with the affiliated shops: the registrations sent in the last packet carry its
// day, and a packet received from a supplier names the purchase it became.
void Scambi(Costruzione &c)
{
    db::Transaction transazione(c.main);
    // The bound is midnight, so a registration dated Giorno(7) without a time is marked, while one
    // dated Giorno(6) is not. The update reaches just the rows present when it runs.
    c.Exec(QStringLiteral("UPDATE REGISTRO SET DataTx = ?, IDTX = 12 WHERE datareg <= ?"),
           {QDateTime(c.Giorno(7), QTime(19, 30)), QDateTime(c.Giorno(7), QTime(0, 0))});
    // SERIEPRIMA links the packet to a purchase that must already be registered, and DATA falls on
    // that purchase's own day, Giorno(38).
    c.Exec(QStringLiteral(
               "INSERT INTO PACCHETTI_RICEVUTI (IMPRONTA, FILE, SERIEPRIMA, DATA) VALUES (?, ?, ?, ?)"),
           {QStringLiteral("5f0c2a7d9e41b3c8a6d2f1e0b9c8a7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b0"),
            QStringLiteral("Pacchetto_F002_0031.zip"), c.Chiave(QStringLiteral("carico torrefazione")),
            QDateTime(c.Giorno(38), QTime(8, 15))});
    transazione.Commit();
}

} // namespace

void RegistraContabilita(Costruzione &c)
{
    // The documents must be registered before this function runs, because the steps look up
    // "fattura hotel", "fattura rossi" and "carico torrefazione" by name. Scambi stays last so
    // that its update sees the registrations made by the steps above.
    Modelli(c);
    Movimenti(c);
    Distinta(c);
    Finanziamento(c);
    Scambi(c);
}

} // namespace test::in_uso
