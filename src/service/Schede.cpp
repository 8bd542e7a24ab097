/*
 * Keeps repair cards and their parts: numbering, amounts, part prices, registration, reading back
 * and deletion. A Scheda is a map of column values, and both it and each Ricambio carry `letta`,
 * the values last read from the server. Registra repeats RegistraUnaVolta while another
 * workstation is in the way; each attempt compares `letta` with the server, reserves keys, then
 * writes the card, its stock movements and their documents in one transaction. SERIEPRIMA
 * identifies the card and its document of parts on order, SERIESCARICO the document of fitted
 * parts.
 */
#include "service/Schede.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/BolleFatturate.h"
#include "documents/Contatori.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"
#include "platform/db/ValoreLetto.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <map>

namespace service {

namespace {

// Four decimals is the precision shared by the total to pay, the fee and the gross unit price.
double Round4(double value)
{
    return RoundHalfEven(value, 4);
}

// Long text columns can arrive as bytes, which are read as UTF-8.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// UNITA_LAV is text on the server and a whole number on the card.
int Unita(const QVariant &value)
{
    // " 12 " gives 12. Empty text, or text with anything besides the number, gives 0.
    bool ok = false;
    const int n = Testo(value).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The movement and card-detail columns a line shows, in the order of its `letta`.
const char *const kLettaMovimento =
    "SERIEPRIMA, CODICEARTICOLO, CODICEPRODOTTO, CONFEZIONE, UNITARIOIE, MAGAZZINO";
// LettaRiga puts these seven after the six movement columns, and RiprendiDettagli builds the same
// order by position. A column added to either list must be added there too, along with the counts
// in the loops.
const char *const kLettaDettaglio =
    "POSIZIONE, PC_BOARD, CODGUASTO, CODRIPARAZ, CODSEZIONE, FLAGCAUSA, CODSINTOMO";

} // namespace

// One list drives the SELECT, the UPDATE, the INSERT and the comparison of `letta`, which goes by
// position. A field of the card that is missing from it is neither saved nor compared.
const QStringList &ColonneScheda()
{
    static const QStringList colonne = {
        QStringLiteral("ANNO"),        QStringLiteral("NUMERO"),   QStringLiteral("COD_ASS"),
        QStringLiteral("COD_ART"),     QStringLiteral("ENTRATA"),  QStringLiteral("INTERVENTO"),
        QStringLiteral("TIPO_INT"),    QStringLiteral("USCITA"),   QStringLiteral("GARANZIA"),
        QStringLiteral("MATRICOLA"),   QStringLiteral("ACQUISTO"), QStringLiteral("RIVENDITORE"),
        QStringLiteral("COD_CLI"),     QStringLiteral("DIF_DICH"), QStringLiteral("DIF_RISC"),
        QStringLiteral("NOTE"),        QStringLiteral("TECNICO"),  QStringLiteral("GAR_COD"),
        QStringLiteral("GAR_TIPO"),    QStringLiteral("RMA_NR"),   QStringLiteral("RMA_DATA"),
        QStringLiteral("PREV_RICH"),   QStringLiteral("PREV_VAL"), QStringLiteral("SPESE_TIPO"),
        QStringLiteral("SPESE_VAL"),   QStringLiteral("CHIAMATA"), QStringLiteral("ULT_VAR"),
        QStringLiteral("COMPENSO"),    QStringLiteral("DIVISA"),   QStringLiteral("RIF_SCHEDA"),
        QStringLiteral("UNITA_LAV"),   QStringLiteral("PREV_RIP"), QStringLiteral("TIPO_CLI"),
        QStringLiteral("NUM_DOC"),     QStringLiteral("DATA_DOC"), QStringLiteral("STATO_LAV"),
        QStringLiteral("FLAG_TX"),     QStringLiteral("POSTIT"),   QStringLiteral("SERIEPRIMA"),
        QStringLiteral("RIFERIMENTO"), QStringLiteral("FLAG_T"),   QStringLiteral("SERIESCARICO"),
        QStringLiteral("FUORISEDE")};
    return colonne;
}

QString Scheda::Testo(const QString &nome) const
{
    // The qualifier is needed because the member of the same name hides the free function.
    return service::Testo(campi.value(nome));
}

int Scheda::Intero(const QString &nome) const
{
    // A column that is missing, null or not a number gives 0, the value that elsewhere means "no
    // key yet".
    return campi.value(nome).toInt();
}

double Scheda::Numero(const QString &nome) const
{
    return campi.value(nome).toDouble();
}

QDate Scheda::Data(const QString &nome) const
{
    const QVariant v = campi.value(nome);
    // A date-time loses its time here. A missing column gives an invalid date, which callers test
    // with isValid.
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return v.toDate();
}

// Shrinks a photo to the given box with its proportions kept, and leaves one that already fits as
// it is. The height test works on the size already reduced by width: 800x600 in a box of 400x200
// first becomes 400x300, then 267x200.
QSize DimensioneFoto(QSize foto, int larghezza, int altezza)
{
    double w = foto.width(), h = foto.height();
    if (h > altezza || w > larghezza) {
        if (w > larghezza) {
            // The new height must be worked out before the width is overwritten, since it needs
            // the old ratio.
            h = std::nearbyint(h / w * larghezza);
            w = larghezza;
        }
        if (h > altezza) {
            w = std::nearbyint(w / h * altezza);
            h = altezza;
        }
    }
    return QSize(int(w), int(h));
}

Schede::Schede(TDati &dati) : m_dati(dati) {}

// --- Numbering -------------------------------------------------------------------------------------

QString Schede::Chiave() const
{
    return app::Setting(QStringLiteral("ProgressivoScheda"));
}

// Only a proposal to show on a new card: the number that stands is the one Posta takes through
// PrendiNumero.
int Schede::NumeroProposto()
{
    return m_dati.Progressivo(Chiave(), QStringLiteral("SerieA"), QStringLiteral("R")) + 1;
}

int Schede::PrendiNumero()
{
    return m_dati.Progressivo(Chiave(), QStringLiteral("SerieA"), QStringLiteral("W"));
}

bool Schede::NumeroUsato(int anno, int numero, int serieprima)
{
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral("SELECT SERIEPRIMA FROM SCHEDE WHERE NUMERO = ? AND ANNO = ?"), {numero, anno});
    while (db::Avanti(q)) {
        const int trovata = q.value(0).toInt();
        // The card itself does not count as a duplicate, nor does a row without a key. For a new
        // card, whose key is 0, every keyed row with this number and year counts.
        if (trovata > 0 && trovata != serieprima) return true;
    }
    return false;
}

Scheda Schede::NuovaScheda(const QString &codAss)
{
    // The two zero keys tell the registration to take real ones, and ULT_VAR is left unset so that
    // Posta replaces the proposed number.
    Scheda s;
    const QDate oggi = QDate::currentDate();
    s.Imposta(QStringLiteral("NUMERO"), NumeroProposto());
    s.Imposta(QStringLiteral("COD_CLI"), 0);
    s.Imposta(QStringLiteral("ENTRATA"), oggi);
    s.Imposta(QStringLiteral("ANNO"), oggi.year());
    s.Imposta(QStringLiteral("SERIEPRIMA"), 0);
    s.Imposta(QStringLiteral("SERIESCARICO"), 0);
    s.Imposta(QStringLiteral("COD_ASS"), codAss);
    s.Imposta(QStringLiteral("DIVISA"), app::Setting(QStringLiteral("Divisa")));
    s.Imposta(QStringLiteral("STATO_LAV"), QStringLiteral("AC"));
    s.Imposta(QStringLiteral("TIPO_CLI"), QStringLiteral("P"));
    s.Imposta(QStringLiteral("PREV_VAL"), 0.0);
    s.Imposta(QStringLiteral("PREV_RICH"), QStringLiteral("N"));
    s.Imposta(QStringLiteral("UNITA_LAV"), 0);
    s.Imposta(QStringLiteral("SPESE_VAL"), 0.0);
    s.Imposta(QStringLiteral("COMPENSO"), 0.0);
    return s;
}

void Schede::Posta(Scheda &scheda)
{
    // A card without a valid ULT_VAR has not been posted before, so it takes its final number now.
    // The date set below makes later calls keep that number, which is why the test must come
    // first.
    if (scheda.Valore(QStringLiteral("ULT_VAR")).isNull() ||
        !scheda.Data(QStringLiteral("ULT_VAR")).isValid())
        scheda.Imposta(QStringLiteral("NUMERO"), PrendiNumero());
    scheda.Imposta(QStringLiteral("ULT_VAR"), QDate::currentDate());
}

// --- Amounts ---------------------------------------------------------------------------------------

double Schede::AliquotaStandard()
{
    // Without the preferences table the code looked up is 0.
    const int codIva = m_dati.Preferiti
                           ? m_dati.Preferiti->FieldByName(QStringLiteral("AliquotaIvaStandard")).AsInteger()
                           : 0;
    return m_dati.Database2
        ->SelectValue(QStringLiteral("SELECT ALI_IVA FROM IVA WHERE COD_IVA = ?"), {codIva})
        .toDouble();
}

// Adds expenses, visible parts and fee, then VAT on the sum. With expenses of 10, two parts at 5,
// a fee of 30 and a rate of 22, the base is 50 and the result 61. The standard rate applies to
// everything, whatever the rate of the single articles, and lines marked as removed do not count.
double Schede::DaPagare(const Scheda &scheda, const QList<Ricambio> &righe)
{
    double parti = 0;
    for (const Ricambio &r : righe)
        if (r.visibile) parti += r.quantita * r.costo;
    const double base = Round4(scheda.Numero(QStringLiteral("SPESE_VAL")) + parti +
                               scheda.Numero(QStringLiteral("COMPENSO")));
    return Round4(base * (100 + AliquotaStandard()) / 100);
}

// Returns the fee without storing it in the card. A fee other than zero at four decimals is kept;
// otherwise the one listed for the model and intervention type is converted into the card's
// currency. If none is listed the current value comes back.
double Schede::DeterminaCompenso(const Scheda &scheda)
{
    const double attuale = scheda.Numero(QStringLiteral("COMPENSO"));
    if (Round4(attuale) != 0) return attuale;
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral("SELECT COMPENSO, DIVISA FROM DETTPROD WHERE MODELLO = ? AND TIPO = ?"),
        {scheda.Testo(QStringLiteral("COD_ART")), scheda.Testo(QStringLiteral("TIPO_INT"))});
    if (!db::Avanti(q)) return attuale;
    return Round4(
        m_dati.Cambia(q.value(1).toString(), scheda.Testo(QStringLiteral("DIVISA")), q.value(0).toDouble()));
}

// --- Parts -----------------------------------------------------------------------------------------

RegolaRicambi Schede::RegolaIniziale()
{
    // The price rule and the percentage stay at the defaults of the type until RegolaDi finds a
    // row for the centre.
    RegolaRicambi regola;
    regola.magazzino = app::SettingInteger(QStringLiteral("MagRif"));
    return regola;
}

bool Schede::RegolaDi(const QString &codAss, const QString &tipoInt, RegolaRicambi &regola)
{
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral("SELECT PREZZO, VARPERC, MAGAZZINO FROM DETTASS WHERE CODICE = ? AND TIPO = ?"),
        {codAss, tipoInt});
    // When the centre has no row for this intervention type, the rule passed in is left as it was.
    if (!db::Avanti(q)) return false;
    regola.prezzo = q.value(0).toString().trimmed();
    regola.variazione = q.value(1).toDouble();
    bool ok = false;
    const int magazzino = q.value(2).toString().toInt(&ok);
    // A warehouse that is empty or not a number falls back to the configured one.
    regola.magazzino = ok ? magazzino : app::SettingInteger(QStringLiteral("MagRif"));
    return true;
}

// Fills the code and cost of a part by the centre's price rule. It returns false, with the line
// unchanged, when the supplier list has no row for the product. A rule outside the three known
// names sets the code and leaves the cost. The line's article, product and status must be set
// before the call.
bool Schede::Prezzo(Ricambio &riga, const Scheda &scheda, const RegolaRicambi &regola, int listinoMancante)
{
    QSqlQuery f = m_dati.Database2->Run(
        QStringLiteral("SELECT ID_FOR, PREZZOIE, DIVISA FROM LISTFOR WHERE COD_ALT = ?"),
        {riga.codiceProdotto});
    if (!db::Avanti(f)) return false;
    riga.codice = f.value(0).toString();
    const QString divisa = scheda.Testo(QStringLiteral("DIVISA"));
    // A change of 10 gives a factor of 1.1, one of -20 gives 0.8.
    const double fattore = (regola.variazione + 100) / 100;
    if (regola.prezzo == QLatin1String("Acquisto")) {
        riga.costo = Round4(m_dati.Cambia(f.value(2).toString(), divisa, f.value(1).toDouble()) * fattore);
    } else if (regola.prezzo == QLatin1String("Rimborso")) {
        riga.costo = 0;
    } else if (regola.prezzo == QLatin1String("Vendita")) {
        // The price list depends on the line's status: a part on order uses the one of the
        // commitment document's model, a fitted part the one of the spare parts model.
        const QString modello = app::Setting(riga.tipoRec == kInOrdine ? QStringLiteral("ModelloImp")
                                                                       : QStringLiteral("ModelloRicambi"));
        const QVariant valore = m_dati.Database2->SelectValue(
            QStringLiteral("SELECT LISTINO FROM MODELLI WHERE CODICE = ?"), {modello});
        bool ok = false;
        int listino = valore.toString().toInt(&ok);
        // A model that is missing, or has no usable list number, takes the list given by the
        // caller.
        if (!ok || valore.isNull()) listino = listinoMancante;
        QSqlQuery c = m_dati.Database2->Run(
            QStringLiteral(
                "SELECT PREZZOIE, DIVISA FROM LISTCLI WHERE COD_ART = ? AND COD_ALT = ? AND LISTINO = ?"),
            {riga.codiceArticolo, riga.codiceProdotto, listino});
        // If the article is not in that price list the line keeps the cost it had.
        if (db::Avanti(c))
            riga.costo = m_dati.Cambia(c.value(1).toString(), divisa, c.value(0).toDouble()) * fattore;
    }
    return true;
}

// Puts a chosen article into the line: status, description, codes, price and place on the board. A
// false result means only that no board reference exists for this model; the line is filled in all
// the same.
bool Schede::ScegliArticolo(Ricambio &riga, int articolo, int codAlt, const Scheda &scheda,
                            const RegolaRicambi &regola, QString *avviso)
{
    // The status is set before pricing because Prezzo picks the sale price list by it. An article
    // in stock is taken as fitted, one without stock as on order.
    riga.tipoRec = m_dati.Giacenza(articolo) > 0 ? kSostituito : kInOrdine;
    riga.descrizione =
        m_dati.Database2
            ->SelectValue(QStringLiteral("SELECT DESCRIZ FROM ARTICOLI WHERE COD_ART = ?"), {articolo})
            .toString();
    riga.codiceArticolo = articolo;
    riga.codiceProdotto = codAlt;
    // A product missing from the supplier list ends here with true: the board is not looked up and
    // no notice is given.
    if (!Prezzo(riga, scheda, regola, 1)) return true;
    QSqlQuery b = m_dati.Database2->Run(
        QStringLiteral("SELECT POSIZIONE, PCBOARD FROM BOARD WHERE COD_ART = ? AND MODELLO = ?"),
        {articolo, scheda.Testo(QStringLiteral("COD_ART"))});
    if (db::Avanti(b)) {
        riga.posizione = b.value(0).toString();
        riga.pcBoard = b.value(1).toString();
        return true;
    }
    if (avviso) *avviso = QStringLiteral("Riferimento schema non presente.");
    return false;
}

void Schede::CambiaStato(Ricambio &riga, const QString &stato, const Scheda &scheda,
                         const RegolaRicambi &regola)
{
    riga.tipoRec = stato;
    // A line without an article takes the new status and has no price to work out.
    if (riga.codiceArticolo <= 0) return;
    // Changing a line to "on order" clears its cost, and changing it back works the price out
    // again from the rule.
    if (stato == kInOrdine)
        riga.costo = 0;
    else
        Prezzo(riga, scheda, regola, 1);
}

// --- Registration ------------------------------------------------------------------------------------

namespace {

// Compares with a newly made line rather than with fixed values, so a changed default is followed
// here too. The warehouse must be the one given to new lines, otherwise an untouched line looks
// edited.
bool RigaIntatta(const Ricambio &riga, int magazzino)
{
    Ricambio nuova;
    nuova.magazzino = magazzino;
    return riga.seriemag == 0 && riga.codiceArticolo == 0 && riga.codiceProdotto == 0 &&
           riga.codice.trimmed().isEmpty() && riga.condizione == nuova.condizione &&
           riga.sintomo == nuova.sintomo && riga.sezione == nuova.sezione &&
           riga.codGuasto == nuova.codGuasto && riga.codRiparazione == nuova.codRiparazione &&
           riga.posizione == nuova.posizione && riga.pcBoard == nuova.pcBoard &&
           riga.quantita == nuova.quantita && riga.costo == nuova.costo &&
           riga.flagGuasto == nuova.flagGuasto && riga.tipoRec == nuova.tipoRec &&
           riga.magazzino == nuova.magazzino;
}

} // namespace

// Removes the lines nobody filled in and returns the position of the first one that still lacks
// its article, or -1. For an untouched line, a complete one and one with just a fault code, the
// first goes and the result is 1, counted in the shortened list. Hidden lines stay, because the
// registration still has to delete their movements.
int TogliRigheVuote(QList<Ricambio> &righe, int magazzino)
{
    righe.removeIf(
        [magazzino](const Ricambio &riga) { return riga.visibile && RigaIntatta(riga, magazzino); });
    for (qsizetype i = 0; i < righe.size(); ++i)
        if (righe[i].visibile && righe[i].codiceArticolo <= 0) return int(i);
    return -1;
}

void Schede::Registra(Scheda &scheda, QList<Ricambio> &righe)
{
    // A stock line without its article moves nothing and bills nothing: the form refuses it first.
    for (const Ricambio &riga : righe)
        if (riga.visibile && riga.codiceArticolo <= 0) throw db::Error(kRicambioMancante);
    // The work is done on copies, so a registration that fails leaves the caller's card and lines
    // as they were.
    Scheda lavoro = scheda;
    QList<Ricambio> righeLavoro = righe;
    // A registration of the same card on another workstation holds its row until it commits:
    // this one waits for it and runs again, and then finds the card changed and names it.
    app::Contesa contesa(QStringLiteral("la scheda nr. %1/%2")
                             .arg(scheda.Intero(QStringLiteral("NUMERO")))
                             .arg(scheda.Intero(QStringLiteral("ANNO"))));
    for (;;) {
        // Each attempt starts again from the caller's data: the one before may have put keys into
        // the copies whose rows were never committed.
        lavoro = scheda;
        righeLavoro = righe;
        try {
            RegistraUnaVolta(lavoro, righeLavoro);
            break;
        } catch (const db::ItemTaken &) {
            // A card changed or deleted elsewhere is no reason to wait and repeat, so it goes
            // straight to the caller. This handler must stay before the general one.
            throw;
        } catch (const db::Error &errore) {
            // Contesa decides whether the error is worth another attempt; any other error leaves
            // the loop.
            if (!contesa.Ancora(errore)) throw;
        }
    }
    scheda = lavoro;
    righe = righeLavoro;
}

// One attempt at the registration. It writes the new keys and `letta` into its arguments as it
// goes, even if it fails later, so it has to be given copies.
void Schede::RegistraUnaVolta(Scheda &lavoro, QList<Ricambio> &righeLavoro)
{
    {
        app::TransazioneInAttesa transazione(*m_dati.Database2);
        // What another workstation changed since the card was read refuses it before any
        // counter is taken.
        ControllaLetti(lavoro, righeLavoro);
        // The reserve is sized by the keys that are still 0, so this must run before the card
        // receives them below.
        RiservaChiavi(lavoro, righeLavoro);
        // Remembered now, because after the next step the key no longer tells a new card from an
        // old one.
        const bool nuova = lavoro.Intero(QStringLiteral("SERIEPRIMA")) == 0;
        if (nuova)
            lavoro.Imposta(QStringLiteral("SERIEPRIMA"), Prendi(m_serieprima, QStringLiteral("serieprima")));
        // Tested apart from SERIEPRIMA, so that an existing card which has no key for its fitted
        // parts gets one too.
        if (lavoro.Intero(QStringLiteral("SERIESCARICO")) == 0)
            lavoro.Imposta(QStringLiteral("SERIESCARICO"),
                           Prendi(m_serieprima, QStringLiteral("serieprima")));
        RegistraScheda(lavoro, nuova);
        RegistraDettagli(lavoro, righeLavoro);
        // What is on the server now is what the next registration compares with.
        db::Database &db = *m_dati.Database2;
        // Read back instead of copied from what was sent, because the next comparison is made on
        // values as the server returns them.
        lavoro.letta = LettaScheda(db, lavoro.Intero(QStringLiteral("SERIEPRIMA")));
        for (Ricambio &riga : righeLavoro)
            riga.letta = riga.visibile
                             ? LettaRiga(db, lavoro.Intero(QStringLiteral("SERIEPRIMA")), riga.seriemag)
                             : QStringList();
        // Up to here nothing written to Database2 stands: the card, its movements and its
        // documents are confirmed together.
        transazione.Commit();
    }
}

// Refuses the registration by throwing db::ItemTaken when the card or one of its lines is no
// longer as it was read. A new card, or one without `letta`, has nothing to compare.
void Schede::ControllaLetti(const Scheda &scheda, const QList<Ricambio> &righe)
{
    db::Database &db = *m_dati.Database2;
    const int serieprima = scheda.Intero(QStringLiteral("SERIEPRIMA"));
    if (serieprima == 0 || scheda.letta.isEmpty()) return;
    const QString nome = QStringLiteral("Scheda nr. %1/%2")
                             .arg(scheda.Intero(QStringLiteral("NUMERO")))
                             .arg(scheda.Intero(QStringLiteral("ANNO")));
    // An empty list means that the row is gone, which chooses between the "deleted" and the
    // "changed" message.
    const auto rifiuta = [](const QString &cosa, const QStringList &ora) {
        throw db::ItemTaken(cosa + QStringLiteral(": ") +
                            (ora.isEmpty() ? db::DeletedByOther : db::ChangedByOther));
    };
    // The card's row is held first: a registration of the same card on another workstation
    // waits for this one to end, and then finds what this one wrote.
    const QStringList ora = LettaScheda(db, serieprima, true);
    if (ora != scheda.letta) rifiuta(nome, ora);
    for (const Ricambio &riga : righe) {
        // A line not registered yet, or one never read from the server, has nothing to compare.
        if (riga.seriemag <= 0 || riga.letta.isEmpty()) continue;
        // The movement is held as well, so it cannot change between this check and the commit.
        const QStringList rigaOra = LettaRiga(db, serieprima, riga.seriemag, true);
        // A line deleted here and elsewhere too leaves nothing to do.
        if (!riga.visibile && rigaOra.isEmpty()) continue;
        if (rigaOra != riga.letta)
            rifiuta(nome + QStringLiteral(", ricambio ") +
                        (riga.codice.trimmed().isEmpty() ? riga.descrizione : riga.codice.trimmed()),
                    rigaOra);
    }
}

// Returns the values in the order of ColonneScheda, or an empty list when the card does not exist.
// With `blocca` the row is held until the transaction ends, so it has to be called inside one.
QStringList Schede::LettaScheda(db::Database &db, int serieprima, bool blocca)
{
    QSqlQuery q = db.Run(QStringLiteral("SELECT ") + ColonneScheda().join(QStringLiteral(", ")) +
                             QStringLiteral(" FROM SCHEDE WHERE SERIEPRIMA = ?") +
                             (blocca ? QStringLiteral(" WITH LOCK") : QString()),
                         {serieprima});
    QStringList letta;
    if (!db::Avanti(q)) return letta;
    // Riprendi converts its values with the same function. Without that, two readings of an
    // unchanged row could differ.
    for (int i = 0; i < ColonneScheda().size(); ++i)
        letta << db::ValoreLetto(q.value(i));
    q.finish();
    return letta;
}

// Returns thirteen values, six of the movement and seven of the card detail, or an empty list when
// the movement is gone. Only the movement's row is held.
QStringList Schede::LettaRiga(db::Database &db, int serieprima, int seriemag, bool blocca)
{
    QStringList letta;
    QSqlQuery m =
        db.Run(QStringLiteral("SELECT %1 FROM MAGAZZINO WHERE SERIEMAG = ?%2")
                   .arg(QLatin1String(kLettaMovimento), blocca ? QStringLiteral(" WITH LOCK") : QString()),
               {seriemag});
    if (!db::Avanti(m)) return letta;
    for (int i = 0; i < 6; ++i)
        letta << db::ValoreLetto(m.value(i));
    m.finish();
    QSqlQuery d = db.Run(QStringLiteral("SELECT %1 FROM DETTSCHEDE WHERE SERIEPRIMA = ? AND SERIEMAG = ?")
                             .arg(QLatin1String(kLettaDettaglio)),
                         {serieprima, seriemag});
    // A missing detail row gives seven null entries, so the list keeps its length and is not
    // mistaken for that of a deleted movement.
    const bool dettaglio = db::Avanti(d);
    for (int i = 0; i < 7; ++i)
        letta << (dettaglio ? db::ValoreLetto(d.value(i)) : db::ValoreLetto(QVariant()));
    return letta;
}

void Schede::RiservaChiavi(const Scheda &scheda, const QList<Ricambio> &righe)
{
    // Each take of a counter is a committed transaction of its own: the keys the new rows need
    // are taken together. Values left over are not given back, as with single takes.
    documents::BloccoContatori quanti;
    const bool nuova = scheda.Intero(QStringLiteral("SERIEPRIMA")) == 0;
    // A new card with two fitted parts and one on order needs two of these keys, three movement
    // keys and two protocols.
    quanti.serieprima = int(nuova) + int(scheda.Intero(QStringLiteral("SERIESCARICO")) == 0);
    bool inOrdine = false, sostituiti = false;
    for (const Ricambio &riga : righe) {
        // A line marked as removed needs no key, and its kind calls for no document.
        if (!riga.visibile) continue;
        if (riga.seriemag <= 0) ++quanti.seriemag;
        (riga.tipoRec == kInOrdine ? inOrdine : sostituiti) = true;
    }
    // A new card has neither document yet: one registration for each kind of line it holds.
    if (nuova) quanti.protocollo = int(inOrdine) + int(sostituiti);
    const documents::BloccoContatori primi = documents::PrendiContatori(*m_dati.Database1, quanti);
    // Each attempt overwrites the three reserves with a new block, with none of its values used.
    m_serieprima = {primi.serieprima, quanti.serieprima, 0};
    m_seriemag = {primi.seriemag, quanti.seriemag, 0};
    m_protocollo = {primi.protocollo, quanti.protocollo, 0};
}

// Hands out the reserved block in order, then goes to the counter for one value at a time. A block
// of three starting at 500 gives 500, 501 and 502. The second way serves needs that were not
// counted, such as the protocol of a first document on an existing card.
int Schede::Prendi(Riserva &riserva, const QString &contatore)
{
    if (riserva.usati < riserva.quanti) return riserva.primo + riserva.usati++;
    return m_dati.Puntatore(contatore, QStringLiteral("W"));
}

// Updates the card's row and inserts one only when there was nothing to update. The card must
// already hold its keys, since they are among the columns written.
void Schede::RegistraScheda(const Scheda &scheda, bool nuova)
{
    QVariantList valori;
    QStringList assegnazioni;
    for (const QString &colonna : ColonneScheda()) {
        QVariant v = scheda.Valore(colonna);
        // The card holds a whole number and the server text. Passing through Unita stores "0" for
        // anything that is not a number.
        if (colonna == QLatin1String("UNITA_LAV")) v = QString::number(Unita(v));
        if (colonna == QLatin1String("POSTIT") && v.isNull()) v = QString();
        valori << v;
        assegnazioni << colonna + QStringLiteral(" = ?");
    }
    // The card is found by its key, so that moving its entry date to another year keeps one row.
    QVariantList aggiorna = valori;
    // The added value serves the WHERE clause. The INSERT below has no such placeholder, which is
    // why it uses the list without it.
    aggiorna << scheda.Intero(QStringLiteral("SERIEPRIMA"));
    // A card that has just taken its key has no row yet.
    const int cambiate = nuova ? 0
                               : m_dati.Database2->ExecSQL(QStringLiteral("UPDATE SCHEDE SET ") +
                                                               assegnazioni.join(QStringLiteral(", ")) +
                                                               QStringLiteral(" WHERE SERIEPRIMA = ?"),
                                                           aggiorna);
    if (cambiate > 0) return;
    // A card read from the server and gone since was deleted elsewhere: never written again.
    if (!nuova && !scheda.letta.isEmpty())
        throw db::ItemTaken(QStringLiteral("Scheda nr. %1/%2: ")
                                .arg(scheda.Intero(QStringLiteral("NUMERO")))
                                .arg(scheda.Intero(QStringLiteral("ANNO"))) +
                            db::DeletedByOther);
    // Reached by a new card, or by one that has a key but neither a row nor `letta`.
    QStringList segnaposti;
    for (qsizetype i = 0; i < ColonneScheda().size(); ++i)
        segnaposti << QStringLiteral("?");
    m_dati.Database2->ExecSQL(QStringLiteral("INSERT INTO SCHEDE (") +
                                  ColonneScheda().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                  segnaposti.join(QStringLiteral(", ")) + QStringLiteral(")"),
                              valori);
}

namespace {

// The statements a registration repeats for each line, prepared once within its transaction.
class Preparati {
public:
    // The object lives inside RegistraDettagli, so its statements are gone before the caller
    // commits.
    explicit Preparati(db::Database &db) : m_db(db) {}
    // The query returned is the stored one, and the next call with the same text runs it again.
    // Its results must be read, and the query finished, before that.
    QSqlQuery &Esegui(const QString &sql, const QVariantList &valori)
    {
        auto trovato = m_query.find(sql);
        // Adding to a std::map does not move its other elements, so references handed out earlier
        // remain valid.
        if (trovato == m_query.end()) trovato = m_query.emplace(sql, m_db.Prepare(sql)).first;
        db::Exec(trovato->second, valori);
        return trovato->second;
    }
    int Righe(const QString &sql, const QVariantList &valori)
    {
        QSqlQuery &query = Esegui(sql, valori);
        // The count is read before finish, which frees the statement for its next use.
        const int righe = query.numRowsAffected();
        query.finish();
        return righe;
    }

private:
    db::Database &m_db;
    // Keyed by the full text of the statement: two texts that differ by a space are prepared
    // separately.
    std::map<QString, QSqlQuery> m_query;
};

// What a part's movement takes from its article: description, department and its VAT.
struct DatiArticolo {
    // The joined values stay empty or 0 when an article has no department, or the department no
    // VAT code.
    QString descrizione;
    int codRep = 0, codIva = 0;
    double aliquota = 0;
};

// The articles of the visible lines, read together rather than once a line.
QHash<int, DatiArticolo> ArticoliDi(db::Database &db, const QList<Ricambio> &righe)
{
    // An article used on several lines is asked for once. With no visible lines the list is empty
    // and no query runs.
    QList<int> codici;
    for (const Ricambio &riga : righe)
        if (riga.visibile && !codici.contains(riga.codiceArticolo)) codici << riga.codiceArticolo;
    QHash<int, DatiArticolo> articoli;
    constexpr qsizetype kBlocco = 200; // bound parameters a statement takes at a time
    // For 450 articles this makes three queries, of 200, 200 and 50 codes.
    for (qsizetype inizio = 0; inizio < codici.size(); inizio += kBlocco) {
        const QList<int> blocco = codici.mid(inizio, kBlocco);
        QStringList segnaposti;
        QVariantList valori;
        for (int codice : blocco) {
            segnaposti << QStringLiteral("?");
            valori << codice;
        }
        QSqlQuery a = db.Run(QStringLiteral("SELECT a.COD_ART, a.DESCRIZ, a.COD_REP, r.COD_IVA, i.ALI_IVA "
                                            "FROM ARTICOLI a LEFT JOIN REPARTI r ON r.COD_REP = a.COD_REP "
                                            "LEFT JOIN IVA i ON i.COD_IVA = r.COD_IVA WHERE a.COD_ART IN (") +
                                 segnaposti.join(QStringLiteral(", ")) + QStringLiteral(")"),
                             valori);
        // An article not found is simply absent, and RegistraDettagli then works with empty text,
        // zero codes and a zero rate.
        while (db::Avanti(a))
            articoli.insert(a.value(0).toInt(), {a.value(1).toString(), a.value(2).toInt(),
                                                 a.value(3).toInt(), a.value(4).toDouble()});
    }
    return articoli;
}

} // namespace

// Brings the stock movements, documents, card details and board references into line with the
// list. The card must already have both keys. Each line gets back its movement key and its
// registered status, which later registrations rely on.
void Schede::RegistraDettagli(const Scheda &scheda, QList<Ricambio> &righe)
{
    db::Database &db = *m_dati.Database2;
    const int s = scheda.Intero(QStringLiteral("SERIEPRIMA"));
    const int u = scheda.Intero(QStringLiteral("SERIESCARICO"));
    const QString modello = scheda.Testo(QStringLiteral("COD_ART"));
    // The stock reasons of the two document models are read once, before the loop.
    const QString causaleImp = db.SelectValue(QStringLiteral("SELECT CAUSALE FROM MODELLI WHERE CODICE = ?"),
                                              {app::Setting(QStringLiteral("ModelloImp"))})
                                   .toString();
    const QString causaleRic = db.SelectValue(QStringLiteral("SELECT CAUSALE FROM MODELLI WHERE CODICE = ?"),
                                              {app::Setting(QStringLiteral("ModelloRicambi"))})
                                   .toString();
    // The documents known to exist: each is looked for once, and made at its first line.
    QSet<int> documenti;
    Preparati preparati(db);
    const QHash<int, DatiArticolo> articoli = ArticoliDi(db, righe);
    for (Ricambio &riga : righe) {
        // The line's movement as registered, when it still is: its document and whether it exists.
        bool trovata = false;
        int documentoPrecedente = 0;
        // A key alone does not prove that the movement is still there, so the server is asked.
        // This decides below between updating and inserting.
        if (riga.seriemag > 0) {
            QSqlQuery &q = preparati.Esegui(
                QStringLiteral("SELECT SERIEPRIMA FROM MAGAZZINO WHERE SERIEMAG = ?"), {riga.seriemag});
            trovata = db::Avanti(q);
            if (trovata) documentoPrecedente = q.value(0).toInt();
            q.finish();
        }
        // A removed line is deleted on the server if its movement exists. One that was added and
        // removed without being registered has left nothing there.
        if (!riga.visibile) {
            if (trovata)
                db.ExecSQL(QStringLiteral("EXECUTE PROCEDURE TAGLIADETTAGLIO(?, ?)"), {riga.seriemag, s});
            continue;
        }
        const bool inOrdine = riga.tipoRec == kInOrdine;
        // Runs when a registered line changes between "on order" and "fitted". It is given the
        // document the movement still belongs to, so it must come before the update that moves the
        // line to the other one.
        if (riga.seriemag != 0 && riga.oldRec != riga.tipoRec)
            db.ExecSQL(QStringLiteral("EXECUTE PROCEDURE CONTROLLADETTAGLIO(?)"),
                       {trovata ? documentoPrecedente : 0});

        // The document key is what records the status: no column holds it, and RiprendiDettagli
        // works it out again from here.
        const int documento = inOrdine ? s : u;
        const DatiArticolo articolo = articoli.value(riga.codiceArticolo);
        const QString &descrizione = articolo.descrizione;
        const int codRep = articolo.codRep, codIva = articolo.codIva;
        const double aliquota = articolo.aliquota;
        // Thirteen values in the order shared by the UPDATE and the INSERT below; the movement key
        // added at the end fills the last placeholder of either. The gross price adds the
        // article's own VAT: a cost of 10 at 22 gives 12.2. The description is cut to 40
        // characters.
        const QVariantList movimento = {documento,
                                        scheda.Testo(QStringLiteral("DIVISA")),
                                        riga.codiceArticolo,
                                        riga.codiceProdotto,
                                        descrizione.left(40),
                                        codRep,
                                        codIva,
                                        riga.quantita,
                                        riga.costo,
                                        Round4(riga.costo * (100 + aliquota) / 100),
                                        inOrdine ? QStringLiteral("N") : QStringLiteral("S"),
                                        inOrdine ? causaleImp : causaleRic,
                                        riga.magazzino};
        int seriemag = riga.seriemag;
        if (trovata) {
            preparati.Righe(
                QStringLiteral("UPDATE MAGAZZINO SET SERIEPRIMA = ?, DIVISA = ?, CODICEARTICOLO = ?, "
                               "CODICEPRODOTTO = ?, RIGOLIBERO = ?, COD_REP = ?, COD_IVA = ?, COLLI = 1, "
                               "CONFEZIONE = ?, UNITARIOIE = ?, UNITARIOIC = ?, CALCOLA = ?, ID_MAG = ?, "
                               "MAGAZZINO = ? WHERE SERIEMAG = ?"),
                movimento + QVariantList{seriemag});
        } else {
            // A line whose old movement no longer exists comes here too and gets a new key.
            seriemag = Prendi(m_seriemag, QStringLiteral("seriemag"));
            preparati.Righe(
                QStringLiteral(
                    "INSERT INTO MAGAZZINO (SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, "
                    "RIGOLIBERO, COD_REP, COD_IVA, CONFEZIONE, UNITARIOIE, UNITARIOIC, CALCOLA, "
                    "ID_MAG, MAGAZZINO, SERIEMAG, COLLI, COLLIOMAGGIO, CONFEZIONEOMAGGIO, SC1, "
                    "SC2, SC3, SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, PROVV, EXTRA, "
                    "CORRISPONDENTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, "
                    "0, 0, 0, 0, 0, 0, 0, 0)"),
                movimento + QVariantList{seriemag});
        }
        // Stored in the line so that the detail row, and the reading back after this method, find
        // the new movement.
        riga.seriemag = seriemag;

        // A document is made when a line first needs it, so a card without parts has none. The set
        // saves looking for it again on the following lines.
        if (!documenti.contains(documento)) {
            if (db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE SERIEPRIMA = ?"),
                               {documento})
                    .toInt() == 0)
                CreaDocumento(scheda, inOrdine);
            documenti.insert(documento);
        }

        // Seven values and then the two keys, an order that suits both statements below. Condition
        // and symptom share one column, and RiprendiDettagli takes its first character as the
        // condition, so the condition must be exactly one character long.
        const QVariantList dettaglio = {riga.posizione,
                                        riga.pcBoard,
                                        riga.codGuasto,
                                        riga.codRiparazione,
                                        riga.sezione,
                                        riga.flagGuasto,
                                        QString(riga.condizione + riga.sintomo),
                                        s,
                                        seriemag};
        // A movement made now has no card line yet.
        if (!trovata ||
            preparati.Righe(
                QStringLiteral("UPDATE DETTSCHEDE SET POSIZIONE = ?, PC_BOARD = ?, CODGUASTO = ?, "
                               "CODRIPARAZ = ?, CODSEZIONE = ?, FLAGCAUSA = ?, CODSINTOMO = ? "
                               "WHERE SERIEPRIMA = ? AND SERIEMAG = ?"),
                dettaglio) == 0)
            preparati.Righe(
                QStringLiteral("INSERT INTO DETTSCHEDE (POSIZIONE, PC_BOARD, CODGUASTO, CODRIPARAZ, "
                               "CODSEZIONE, FLAGCAUSA, CODSINTOMO, SERIEPRIMA, SERIEMAG) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                dettaglio);

        // Remembers where the article sits on this model's board, and ScegliArticolo offers it
        // when the article is next chosen for the same model. If both texts are empty, what is
        // stored stays.
        if (!riga.posizione.isEmpty() || !riga.pcBoard.isEmpty()) {
            const QVariantList board = {riga.posizione, riga.pcBoard, riga.codiceArticolo, modello};
            if (preparati.Righe(
                    QStringLiteral(
                        "UPDATE BOARD SET POSIZIONE = ?, PCBOARD = ? WHERE COD_ART = ? AND MODELLO = ?"),
                    board) == 0)
                preparati.Righe(
                    QStringLiteral(
                        "INSERT INTO BOARD (POSIZIONE, PCBOARD, COD_ART, MODELLO) VALUES (?, ?, ?, ?)"),
                    board);
        }
        // From now on a change of status is measured against what has just been registered.
        riga.oldRec = riga.tipoRec;
    }
}

// Creates the document that groups the card's parts of one kind, with rows in REGISTRO, FATTURE
// and PRIMANOTA joined by one protocol. RegistraDettagli calls it after finding no row in FATTURE
// for that key, so it does not look for one itself.
void Schede::CreaDocumento(const Scheda &scheda, bool impegnativo)
{
    db::Database &db = *m_dati.Database2;
    const int s = scheda.Intero(QStringLiteral("SERIEPRIMA"));
    const int u = scheda.Intero(QStringLiteral("SERIESCARICO"));
    const int serieprima = impegnativo ? s : u;
    const QString modello =
        app::Setting(impegnativo ? QStringLiteral("ModelloImp") : QStringLiteral("ModelloRicambi"));
    // Series "A" holds when the model is not found or has no series of its own.
    QString serie = QStringLiteral("A"), causale, tipo;
    {
        QSqlQuery m =
            db.Run(QStringLiteral("SELECT SERIE, CAUSALE, TIPO FROM MODELLI WHERE CODICE = ?"), {modello});
        if (db::Avanti(m)) {
            if (!m.value(0).isNull()) serie = m.value(0).toString();
            causale = m.value(1).toString();
            tipo = m.value(2).toString();
        }
    }
    // A stock reason of type "Carico" gives "A"; any other, or one that is not found, gives "D".
    const QString segno =
        db.SelectValue(QStringLiteral("SELECT TIPO_MOV FROM CODMAG WHERE ID_MAG = ?"), {causale})
                    .toString() == QLatin1String("Carico")
            ? QStringLiteral("A")
            : QStringLiteral("D");
    // Of the accounts that draw on the customers, the one with the lowest code is taken.
    const int mastro =
        db.SelectValue(
              QStringLiteral("SELECT FIRST 1 COD_MAS FROM MASTRI WHERE FONTE = 'Clienti' ORDER BY COD_MAS"))
            .toInt();
    int protocollo = 0;
    if (impegnativo)
        protocollo =
            db.SelectValue(QStringLiteral("SELECT PROTOCOLLO FROM PRIMANOTA WHERE SERIEPRIMA = ?"), {s})
                .toInt();
    // Zero means that no protocol was found, so one comes from the reserve or, if that is used up,
    // from the counter.
    if (protocollo == 0) protocollo = Prendi(m_protocollo, QStringLiteral("protocollo"));
    QDate data = scheda.Data(QStringLiteral("INTERVENTO"));
    // A card without an intervention date yet is dated by its entry.
    if (!data.isValid()) data = scheda.Data(QStringLiteral("ENTRATA"));
    const QString divisa = scheda.Testo(QStringLiteral("DIVISA"));

    db.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) "
                              "VALUES (?, ?, ?, ?, 'Documento')"),
               {protocollo, data, data, divisa});
    // The amounts start at 0. RIFERIMENTOFATTURA takes the card's SERIEPRIMA in both cases, so the
    // document of fitted parts, which has a key of its own, still leads back to the card.
    db.ExecSQL(
        QStringLiteral("INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, "
                       "TIPODOC, PRESTAZIONE, CODICE, SOGGETTO, IVASOSPESA, PAGAMENTO, AGENTE, PROV1, PROV2, "
                       "PROVEXTRA, SPESA1, SPESA2, SPESA3, IVASPESA1, IVASPESA2, IVASPESA3, SC1, SC2, "
                       "BASEPROVV, IMPONIBILE, IMPONIBILEPRESTAZIONE, ALIQUOTAPRESTAZIONE, IMPOSTA, ESENTI, "
                       "VETTORE, ACCONTO, INOLTRATO, RIFERIMENTOFATTURA, SCHEDA, CONTANTI, BANCOMAT, "
                       "ASSEGNI, CARTECREDITO, FINANZIAMENTI, UTILIZZOCREDITI, UTILIZZOBUONI, SOSPESO) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, 'N', ?, 'Clienti', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', ?, 'S', 0, 0, 0, 0, 0, 0, 0, 0)"),
        {protocollo, serieprima, modello, data, scheda.Intero(QStringLiteral("NUMERO")), serie, tipo,
         scheda.Intero(QStringLiteral("COD_CLI")), s});
    // The description of the document for parts on order carries the entry date, even when the
    // document itself is dated by the intervention.
    const QDate dataDescrizione = impegnativo ? scheda.Data(QStringLiteral("ENTRATA")) : data;
    const QString descrizione =
        tipo + QStringLiteral(" nr. ") + QString::number(scheda.Intero(QStringLiteral("NUMERO"))) +
        QStringLiteral(" del ") + dataDescrizione.toString(QStringLiteral("dd/MM/yyyy"));
    const QVariantList primanota = {protocollo,  mastro, scheda.Intero(QStringLiteral("COD_CLI")),
                                    descrizione, segno,  serieprima};
    // The document of fitted parts first tries to take over an entry that already has its key,
    // with both amounts set back to 0, and inserts one when there is none. The values are in the
    // same order for both statements.
    if (impegnativo ||
        db.ExecSQL(
            QStringLiteral("UPDATE PRIMANOTA SET PROTOCOLLO = ?, COD_MAS = ?, COD_SUB = ?, DESCRIZIONE = ?, "
                           "SEGNO = ?, DARE = 0, AVERE = 0 WHERE SERIEPRIMA = ?"),
            primanota) == 0)
        db.ExecSQL(QStringLiteral(
                       "INSERT INTO PRIMANOTA (PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, SEGNO, SERIEPRIMA, "
                       "DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
                   primanota);
}

// --- Reload ------------------------------------------------------------------------------------------

bool Schede::Riprendi(int serieprima, Scheda &scheda)
{
    QSqlQuery q =
        m_dati.Database2->Run(QStringLiteral("SELECT ") + ColonneScheda().join(QStringLiteral(", ")) +
                                  QStringLiteral(" FROM SCHEDE WHERE SERIEPRIMA = ?"),
                              {serieprima});
    // The caller's card is replaced only once the row has been found.
    if (!db::Avanti(q)) return false;
    scheda = Scheda();
    for (int i = 0; i < ColonneScheda().size(); ++i) {
        const QString &colonna = ColonneScheda().at(i);
        QVariant v = q.value(i);
        // Taken from the raw value, before the conversions below, because LettaScheda compares raw
        // values as well.
        scheda.letta << db::ValoreLetto(v);
        // The opposite of what RegistraScheda does on writing: text on the server becomes a whole
        // number on the card.
        if (colonna == QLatin1String("UNITA_LAV"))
            v = Unita(v);
        else if (v.typeId() == QMetaType::QByteArray)
            v = QString::fromUtf8(v.toByteArray());
        else if (v.typeId() == QMetaType::QDateTime)
            v = v.toDateTime().date();
        scheda.Imposta(colonna, v);
    }
    // The fields added here come from other tables and are not in ColonneScheda, so a registration
    // does not write them.
    DatiModello(scheda);
    DatiCliente(scheda);
    return true;
}

bool Schede::DatiModello(Scheda &scheda)
{
    static const QStringList campi = {QStringLiteral("MARCA"), QStringLiteral("POSIZIONE"),
                                      QStringLiteral("TELAIO"), QStringLiteral("IMMAGINE"),
                                      QStringLiteral("CATEGORIA")};
    // Emptied first, so that a changed or unknown model does not keep the data of the one before.
    for (const QString &campo : campi)
        scheda.Imposta(campo, QString());
    const QString modello = scheda.Testo(QStringLiteral("COD_ART"));
    if (modello.isEmpty()) return false;
    QSqlQuery q =
        m_dati.Database2->Run(QStringLiteral("SELECT p.MARCA, p.POSIZIONE, p.TELAIO, p.IMMAGINE, r.DES_REP "
                                             "FROM PRODFINITI p LEFT JOIN REPARTI r ON r.COD_REP = "
                                             "p.CATEGORIA WHERE p.MODELLO = ?"),
                              {modello});
    if (!db::Avanti(q)) return false;
    // The names follow the order of the SELECT. CATEGORIA receives the description of the
    // department, not its code.
    for (int i = 0; i < campi.size(); ++i)
        scheda.Imposta(campi.at(i), q.value(i).toString());
    return true;
}

void Schede::DatiCliente(Scheda &scheda)
{
    static const QStringList campi = {QStringLiteral("AGGIUNTIVA"), QStringLiteral("INDIRIZZO"),
                                      QStringLiteral("CAP"),        QStringLiteral("CITTA"),
                                      QStringLiteral("PROV"),       QStringLiteral("TELEFONO"),
                                      QStringLiteral("CELLULARE"),  QStringLiteral("NOMINATIVO")};
    // The customer's fields are emptied before the code is tested, so a card without a customer,
    // or with one that is not found, shows none.
    for (const QString &campo : campi)
        scheda.Imposta(campo, QString());
    const int cliente = scheda.Intero(QStringLiteral("COD_CLI"));
    if (cliente < 1) return;
    QSqlQuery q = m_dati.Database2->Run(QStringLiteral("SELECT ") + campi.join(QStringLiteral(", ")) +
                                            QStringLiteral(" FROM CLIENTI WHERE COD_CLI = ?"),
                                        {cliente});
    if (!db::Avanti(q)) return;
    for (int i = 0; i < campi.size(); ++i)
        scheda.Imposta(campi.at(i), q.value(i).toString());
}

QList<Ricambio> Schede::RiprendiDettagli(int serieprima)
{
    QList<Ricambio> righe;
    if (serieprima <= 0) return righe;
    const int magRif = app::SettingInteger(QStringLiteral("MagRif"));
    // A detail row whose movement is missing is not returned. A part missing from the supplier
    // list or from the articles still is, without its code or description.
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral(
            "SELECT d.SERIEMAG, d.POSIZIONE, d.PC_BOARD, d.CODGUASTO, d.CODRIPARAZ, d.CODSEZIONE, "
            "d.FLAGCAUSA, d.CODSINTOMO, m.SERIEPRIMA, m.CODICEARTICOLO, m.CODICEPRODOTTO, m.CONFEZIONE, "
            "m.UNITARIOIE, m.MAGAZZINO, f.ID_FOR, a.DESCRIZ FROM DETTSCHEDE d "
            "JOIN MAGAZZINO m ON m.SERIEMAG = d.SERIEMAG "
            "LEFT JOIN LISTFOR f ON f.COD_ART = m.CODICEARTICOLO AND f.COD_ALT = m.CODICEPRODOTTO "
            "LEFT JOIN ARTICOLI a ON a.COD_ART = m.CODICEARTICOLO "
            "WHERE d.SERIEPRIMA = ? ORDER BY d.SERIEMAG"),
        {serieprima});
    while (db::Avanti(q)) {
        Ricambio r;
        r.seriemag = q.value(0).toInt();
        r.posizione = q.value(1).toString();
        r.pcBoard = q.value(2).toString();
        r.codGuasto = q.value(3).toString();
        r.codRiparazione = q.value(4).toString();
        r.sezione = q.value(5).toString();
        r.flagGuasto = q.value(6).toString();
        const QString sintomo = q.value(7).toString();
        // "1ABC" gives condition "1" and symptom "ABC", the reverse of how RegistraDettagli joins
        // them.
        r.condizione = sintomo.left(1);
        r.sintomo = sintomo.mid(1, 3);
        // A movement filed under the card's own key is on order. Any other document key means a
        // fitted part.
        r.tipoRec = q.value(8).toInt() == serieprima ? kInOrdine : kSostituito;
        r.oldRec = r.tipoRec;
        r.codiceArticolo = q.value(9).toInt();
        r.codiceProdotto = q.value(10).toInt();
        // The quantity is whole on the line, so a stored 2.6 is read as 3.
        r.quantita = qRound(q.value(11).toDouble());
        r.costo = q.value(12).toDouble();
        bool ok = false;
        const int magazzino = q.value(13).toString().toInt(&ok);
        r.magazzino = ok ? magazzino : magRif;
        r.codice = q.value(14).toString();
        r.descrizione = q.value(15).toString();
        // Movement columns first and detail columns after, as in LettaRiga. In any other order an
        // unchanged line would seem changed elsewhere and its registration would be refused.
        for (int i = 8; i <= 13; ++i)
            r.letta << db::ValoreLetto(q.value(i));
        for (int i = 1; i <= 7; ++i)
            r.letta << db::ValoreLetto(q.value(i));
        righe.append(r);
    }
    return righe;
}

// --- Deletion ------------------------------------------------------------------------------------------

void Schede::Elimina(int anno, int numero, int serieprima, int seriescarico)
{
    db::Database &db = *m_dati.Database2;
    auto protocollo = [&db](int documento) {
        // A card without this document key has no protocol for it, and the loop below skips the 0.
        if (documento <= 0) return 0;
        return db
            .SelectValue(QStringLiteral("SELECT PROTOCOLLO FROM FATTURE WHERE SERIEPRIMA = ?"), {documento})
            .toInt();
    };
    // Both protocols are read before the deletion, because they are found through the documents
    // and are still needed after the procedure has run.
    const int p1 = protocollo(serieprima);
    const int p2 = protocollo(seriescarico);
    db::OwnTransaction transazione(db);
    db.ExecSQL(QStringLiteral("EXECUTE PROCEDURE ELIMINASCHEDA(?, ?, ?)"), {anno, numero, serieprima});
    QList<int> fatti;
    for (int p : {p1, p2}) {
        // Two documents under the same protocol are dealt with once.
        if (p <= 0 || fatti.contains(p)) continue;
        fatti << p;
        // A registration that no longer exists at this point needs nothing more.
        if (db.SelectValue(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE PROTOCOLLO = ?"), {p})
                .toInt() == 0)
            continue;
        // The rows under the protocol go first, and then the registration that heads them.
        documents::EliminaRigheRegistrazione(db, p);
        db.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO = ?"), {p});
    }
    // The card and its registrations are deleted together, by this one commit.
    transazione.Commit();
}

} // namespace service
