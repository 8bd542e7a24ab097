/*
 * Rebuilds a local work table by joining order lines read from the main database with figures
 * looked up row by row. RiempiConsegna runs the query built by ConsegnaSql, drops the rows without
 * stock, adds the balance and the service card, and inserts the rest. Stock, balances and cards
 * are remembered for the length of one run, so repeated articles, accounts and orders cost one
 * look-up each.
 */
#include "printing/Consegna.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Modal.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace printing {

namespace {

// Columns of the order-line query, in its select order.
enum Colonna {
    // The values are column positions, from CodArt = 0 to Serieprima = 10, so a change to the
    // select list in ConsegnaSql must be made here too. Note that the sub-account comes before its
    // master account.
    CodArt,
    IdArt,
    Descriz,
    Richiesta,
    Nominativo,
    Telefono,
    DataDoc,
    IdFor,
    CodSub,
    CodMas,
    Serieprima
};

// Placeholders are filled by position: the ten addBindValue calls in RiempiConsegna must keep this
// column order.
const QString kInserisci = QStringLiteral(
    "INSERT INTO Consegna (Id_Art, Descriz, Richiesta, Nominativo, Telefono, DataDoc, Id_For, Giacenza, "
    "Saldo, Scheda) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The balance of each account, read once.
class Saldi {
public:
    explicit Saldi(db::Database &database) : m_query(&database)
    {
        m_query.SetSQL(QStringLiteral("SELECT SUM(saldo) as SALDO FROM scheda(:cod_mas,:cod_sub)"));
    }

    double Di(int mastro, int sottoconto)
    {
        // Packs both numbers into one key: 1 and 2 give 4294967296 + 2 = 4294967298. The quint32
        // cast keeps the sign bits of a negative sub-account out of the upper half, where the
        // master account is.
        const qint64 chiave = (qint64(mastro) << 32) | quint32(sottoconto);
        const auto found = m_saldi.constFind(chiave);
        if (found != m_saldi.constEnd()) return *found;
        m_query.Close();
        m_query.ParamByName(QStringLiteral("cod_mas")).SetAsInteger(mastro);
        m_query.ParamByName(QStringLiteral("cod_sub")).SetAsInteger(sottoconto);
        m_query.Open();
        const double saldo = m_query.FieldByName(QStringLiteral("SALDO")).AsFloat();
        m_query.Close();
        m_saldi.insert(chiave, saldo);
        return saldo;
    }

private:
    db::Query m_query;
    QHash<qint64, double> m_saldi;
};

// The service card of an order, "Numero-Anno", read once per order; empty when it has none.
class Schede {
public:
    explicit Schede(db::Database &database) : m_query(&database)
    {
        m_query.SetSQL(QStringLiteral("select numero,anno from schede where serieprima=:Serieprima"));
    }

    QString Di(int serieprima)
    {
        const auto found = m_schede.constFind(serieprima);
        if (found != m_schede.constEnd()) return *found;
        m_query.Close();
        m_query.ParamByName(QStringLiteral("Serieprima")).SetAsInteger(serieprima);
        m_query.Open();
        QString scheda;
        // Only the first card is used when an order has several. An order without one is
        // remembered as an empty string, so it is not queried again.
        if (!m_query.IsEmpty())
            scheda = m_query.FieldByName(QStringLiteral("NUMERO")).AsString() + QLatin1Char('-') +
                     m_query.FieldByName(QStringLiteral("ANNO")).AsString();
        m_query.Close();
        m_schede.insert(serieprima, scheda);
        return scheda;
    }

private:
    db::Query m_query;
    QHash<int, QString> m_schede;
};

// Keeps a null column null in Consegna; toString alone would turn it into an empty string.
QVariant Testo(const QSqlQuery &riga, Colonna colonna)
{
    const QVariant value = riga.value(colonna);
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

} // namespace

QStringList ConsegnaSql(bool unDocumento)
{
    // These are inner joins: a line with no match in listfor or primanota drops out, and one with
    // several matches comes out once for each.
    QString dove = QStringLiteral(
        "where a.cod_art=m.codicearticolo and f.tipodoc='Impegnativo' and f.serieprima=m.serieprima and "
        "c.cod_cli=f.codice and m.codiceprodotto=l.cod_alt and f.serieprima=p.serieprima");
    // Limits the articles, not the orders: if the document holds article 7, the lines of article 7
    // in other committed orders come out as well.
    if (unDocumento)
        dove += QStringLiteral(" and exists (select codicearticolo from magazzino n where "
                               "n.codicearticolo=a.cod_art and n.serieprima=:Serieprima)");
    // Pieces requested are packs times pack size, plus the free ones: 2 x 6 + 1 x 6 = 18. Without
    // coalesce a single null factor would make the whole sum null.
    return {QStringLiteral("select a.cod_art,a.id_art,a.descriz,"
                           "(coalesce(m.colli,0)*coalesce(m.confezione,0)+coalesce(m.colliomaggio,0)*"
                           "coalesce(m.confezioneomaggio,0)) as richiesta,c.nominativo,c.telefono,f.datadoc,"
                           "l.id_for,p.cod_sub,p.cod_mas,f.serieprima"),
            QStringLiteral("from articoli a,magazzino m,fatture f,clienti c,listfor l,primanota p"), dove,
            QStringLiteral("order by a.id_art,a.cod_art")};
}

int RiempiConsegna(TDati &dati, std::optional<int> documento)
{
    ui::BusyCursor busy;
    db::Database &locale = *dati.Database3;
    const bool assistenza = app::SettingYes(QStringLiteral("GestioneAssistenza"));

    // The reads run in one transaction per connection: outside one, every stock and balance
    // look-up would start and commit a transaction of its own. Nothing is written there, and an
    // editing transaction already open on the main connection is joined and left to its owner.
    db::Transaction letturaSistema(*dati.Database1);
    db::Transaction letturaPrincipale(*dati.Database2);
    QVariantList parametri;
    if (documento) parametri << *documento;
    QSqlQuery righe =
        dati.Database2->Run(ConsegnaSql(documento.has_value()).join(QLatin1Char('\n')), parametri);
    Saldi saldi(*dati.Database2);
    Schede schede(*dati.Database2);

    db::Transaction transazione(locale);
    locale.ExecSQL(QStringLiteral("DELETE FROM Consegna"));
    QSqlQuery inserisci = locale.Prepare(kInserisci);
    QHash<int, double> giacenze;
    int scritte = 0;
    while (db::Avanti(righe)) {
        const int articolo = righe.value(CodArt).toInt();
        auto giacenza = giacenze.constFind(articolo);
        if (giacenza == giacenze.constEnd()) giacenza = giacenze.insert(articolo, dati.Giacenza(articolo));
        // Tested before the other look-ups, so a row left out costs no balance or card query.
        // Stock is not shared out between orders: with 5 in stock, two lines asking for 4 are both
        // written, each showing 5.
        if (*giacenza <= 0) continue;

        const double saldo = saldi.Di(righe.value(CodMas).toInt(), righe.value(CodSub).toInt());
        const QVariant data = righe.value(DataDoc);
        inserisci.addBindValue(Testo(righe, IdArt));
        inserisci.addBindValue(Testo(righe, Descriz));
        inserisci.addBindValue(righe.value(Richiesta).toDouble());
        inserisci.addBindValue(Testo(righe, Nominativo));
        inserisci.addBindValue(Testo(righe, Telefono));
        inserisci.addBindValue(data.isNull() ? QVariant() : QVariant(data.toDateTime().date()));
        inserisci.addBindValue(Testo(righe, IdFor));
        inserisci.addBindValue(*giacenza);
        // A balance of 25.50 is stored as it is; 0 or -10 becomes null.
        inserisci.addBindValue(saldo > 0 ? QVariant(saldo) : QVariant());
        QVariant scheda;
        if (assistenza) {
            const QString trovata = schede.Di(righe.value(Serieprima).toInt());
            if (!trovata.isEmpty()) scheda = trovata;
        }
        // Bound even when null, since every row needs its tenth value.
        inserisci.addBindValue(scheda);
        // The throw leaves before Commit, so the deletion of the old rows is not committed either.
        if (!inserisci.exec()) throw db::ServerError(inserisci.lastError());
        ++scritte;
    }
    // Releases the open result before the transaction it was read in is ended.
    righe.finish();
    transazione.Commit();
    letturaPrincipale.Commit();
    letturaSistema.Commit();
    return scritte;
}

} // namespace printing
