/*
 * Posts a request for one article, either as a new document (CreaDocumento) or as a line of an
 * open one (AggiungiDocumento). Both read the model and the article's code row, let
 * PrezziRichiesta price the line, then write it and the changed reorder level in one transaction
 * on Database2. CreaDocumento takes its numbers on Database1 before that transaction opens, so
 * everything that can refuse the request is read earlier. AggiungiDocumento claims the document's
 * header first and takes a line number only when no existing line grows. The remaining functions
 * are small rules that parse, format or propose values and write nothing.
 */
#include "orders/Richieste.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Contatori.h"
#include "documents/Prezzi.h"
#include "platform/core/Money.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace orders {

namespace {

// Text columns may arrive as raw bytes, which are decoded here as UTF-8. Trimming lets padded
// values compare equal to literals such as "Carico", and makes a null or blank column an empty
// string.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray()).trimmed();
    return value.toString().trimmed();
}

// Dates are bound as a date and time at midnight, so the posting columns and ULT_VAR carry no time
// of day.
QVariant Giorno(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Converting to Money and back gives a computed price the precision that Money holds, instead of
// the full tail of a division.
double Quattro(double v)
{
    return Money::FromDouble(v).ToDouble();
}

// These exact words are stored in FATTURE.SOGGETTO and looked up in MASTRI.FONTE, so changing one
// here breaks the match with existing rows.
QString Archivio(bool ordine)
{
    return ordine ? QStringLiteral("Fornitori") : QStringLiteral("Clienti");
}

// The request's model with what the posting reads around it, in one statement: the sign of its
// causale, the price list in use (the subject's own replaces the model's), the subject kind's
// ledger and whether its numbering row exists.
struct Modello {
    QString codice, puntatore, serie, causale, tipo;
    QString segno; // "A" for a Carico causale, else "D"
    int listino = 1;
    int mastro = 0;
    bool progressivo = false;
};

// `dove` closes the statement and must hold exactly one placeholder, bound to `valore`; the
// subject and the ledger source fill the two before it. It may match several models, and then the
// first row wins, so a caller that selects by type also has to give an ORDER BY. Throws when no
// model matches.
Modello LeggiModello(db::Database &main, const Richiesta &r, const QString &dove, const QVariant &valore)
{
    // The subject table is the program's own choice, never typed text.
    const QString sql =
        QStringLiteral(
            "SELECT m.CODICE, m.PUNTATORE, m.SERIE, m.CAUSALE, m.TIPO, m.LISTINO, c.TIPO_MOV, "
            "(SELECT LISTINO FROM %1 WHERE COD_CLI = ?), (SELECT FIRST 1 COD_MAS FROM MASTRI WHERE "
            "FONTE = ? ORDER BY COD_MAS), (SELECT COUNT(*) FROM PROGRESSIVI p WHERE p.TIPO = "
            "m.PUNTATORE) FROM MODELLI m LEFT JOIN CODMAG c ON c.ID_MAG = m.CAUSALE ")
            .arg(r.ordine ? QStringLiteral("FORNITORI") : QStringLiteral("CLIENTI")) +
        dove;
    QSqlQuery q = main.Run(sql, {r.soggetto, Archivio(r.ordine), valore});
    if (!db::Avanti(q)) throw db::Error(QStringLiteral("Modello del documento non trovato!"));
    Modello m;
    m.codice = Testo(q.value(0));
    m.puntatore = Testo(q.value(1));
    m.serie = Testo(q.value(2));
    m.causale = Testo(q.value(3));
    m.tipo = Testo(q.value(4));
    // The list is settled in three steps: 1 by default, the model's if set, then the subject's own
    // if set. With 2 on the model and 3 on the subject, 3 is used; an unknown subject gives null
    // and leaves 2.
    if (!q.value(5).isNull()) m.listino = q.value(5).toInt();
    // The join to CODMAG is a left one, so a model whose causale has no row there still loads and
    // gets "D".
    m.segno = Testo(q.value(6)) == QLatin1String("Carico") ? QStringLiteral("A") : QStringLiteral("D");
    if (!q.value(7).isNull()) m.listino = q.value(7).toInt();
    m.mastro = q.value(8).toInt();
    m.progressivo = q.value(9).toInt() > 0;
    return m;
}

// Zero codes and a zero rate are what a broken link in the chain leaves, because the lookup uses
// left joins.
struct Articolo {
    int codArt = 0;
    int codRep = 0;
    int codIva = 0;
    double aliquota = 0;
    QString descrizione;
};

// The request's LISTFOR row gives the article; the article its department, the department its VAT.
Articolo LeggiArticolo(db::Database &main, int codAlt)
{
    QSqlQuery q = main.Run(
        QStringLiteral("SELECT l.COD_ART, a.COD_REP, a.DESCRIZ, r.COD_IVA, i.ALI_IVA FROM LISTFOR l "
                       "LEFT JOIN ARTICOLI a ON a.COD_ART = l.COD_ART LEFT JOIN REPARTI r ON r.COD_REP = "
                       "a.COD_REP LEFT JOIN IVA i ON i.COD_IVA = r.COD_IVA WHERE l.COD_ALT = ?"),
        {codAlt});
    // Only a missing LISTFOR row is refused. A missing article, department or VAT row comes back
    // as null and reads as 0 or empty text.
    if (!db::Avanti(q)) throw db::Error(kSenzaCodiceFornitore);
    Articolo a;
    a.codArt = q.value(0).toInt();
    a.codRep = q.value(1).toInt();
    a.descrizione = Testo(q.value(2));
    a.codIva = q.value(3).toInt();
    a.aliquota = q.value(4).toDouble();
    return a;
}

// Both posting functions call this inside their own transaction, so the new level is undone
// together with the line if a later step fails.
void AggiornaScorta(db::Database &main, const Richiesta &r, int codArt)
{
    if (r.scortaMin == r.scortaMinLetta) return;
    main.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET SCORTAMIN = ?, ULT_VAR = ? WHERE COD_ART = ?"),
                 {r.scortaMin, Giorno(r.oggi), codArt});
}

// The twenty placeholders are positional and must stay in step with the list in InserisciRiga.
// COLLI is fixed at 1, so CONFEZIONE alone carries the requested quantity.
const QString kInserisciRiga = QStringLiteral(
    "INSERT INTO MAGAZZINO (SERIEMAG, SERIEPRIMA, DIVISA, CODICEARTICOLO, CODICEPRODOTTO, CORRISPONDENTE, "
    "CALCOLA, ID_MAG, MAGAZZINO, COD_REP, COD_IVA, NOTE, COLLI, CONFEZIONE, COLLIOMAGGIO, CONFEZIONEOMAGGIO, "
    "RIGOLIBERO, UNITARIOIE, UNITARIOIC, SC1, SC2, SC3, SC4, VALOREOMAGGIOIE, VALOREOMAGGIOIC, PROVV, EXTRA) "
    "VALUES (?, ?, ?, ?, ?, 0, 'N', ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 0, 0)");

// Shared by both postings. The caller supplies a line number already taken and must have a
// transaction open, as nothing is committed here.
void InserisciRiga(db::Database &main, int seriemag, int serieprima, const QString &divisa,
                   const Richiesta &r, const Articolo &a, const QString &causale, double confezione,
                   const PrezziRiga &p)
{
    // The note is cut to 25 characters and the description to 40, the same limits that the UPDATE
    // in AggiungiDocumento applies.
    main.ExecSQL(kInserisciRiga, {seriemag,
                                  serieprima,
                                  divisa,
                                  a.codArt,
                                  r.codAlt,
                                  causale,
                                  app::SettingInteger(QStringLiteral("MagRif")),
                                  a.codRep,
                                  a.codIva,
                                  r.note.left(25),
                                  confezione,
                                  p.colliOmaggio,
                                  p.confezioneOmaggio,
                                  a.descrizione.left(40),
                                  p.unitarioIE,
                                  p.unitarioIC,
                                  p.sc1,
                                  p.sc2,
                                  p.valoreOmaggioIE,
                                  p.valoreOmaggioIC});
}

} // namespace

const QString kSenzaCodiceFornitore =
    QStringLiteral("L'articolo non ha un codice fornitore: impossibile segnalarlo.");

// Code 0 means no code and is answered without a query. Otherwise a null result means that the row
// doesn't exist, the same condition on which LeggiArticolo throws.
bool HaCodiceFornitore(db::Database &main, int codAlt)
{
    return codAlt != 0 &&
           !main.SelectValue(QStringLiteral("SELECT 1 FROM LISTFOR WHERE COD_ALT = ?"), {codAlt}).isNull();
}

// "1.234,5" loses its dot, its comma becomes a dot, and 1234.5 is returned. Every dot is dropped,
// so "1.5" reads as 15. Empty text fails the conversion and gives nothing.
std::optional<double> LeggiNumero(const QString &testo)
{
    QString pulito = testo.trimmed();
    pulito.remove(QLatin1Char('.'));
    pulito.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = pulito.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The order of the tests matters: an empty list has no document to add to, so it answers false
// even for an order. The dates and the setting count only for a commitment.
bool ProponiAggiunta(bool ordine, bool elencoVuoto, const QDate &dataDocumento, const QDate &oggi,
                     const QString &proponiGiorno)
{
    if (elencoVuoto) return false;
    if (ordine) return true;
    return dataDocumento == oggi || proponiGiorno == QLatin1String("N");
}

// A model value of "3" gives "###,###,##0.000", and "0" leaves out the decimal point altogether.
// The clamp covers both sources, so 12 becomes 9 and a negative number becomes 0.
QString FormatoPrezzoRichiesta(const QString &cifreModello, int decimaliPrezzo)
{
    bool ok = false;
    int cifre = cifreModello.trimmed().toInt(&ok);
    if (!ok) cifre = decimaliPrezzo;
    cifre = std::clamp(cifre, 0, 9);
    QString formato = QStringLiteral("###,###,##0");
    if (cifre > 0) formato += QLatin1Char('.') + QString(cifre, QLatin1Char('0'));
    return formato;
}

// ModemId is read as text, so a value that isn't a number counts as not set instead of failing.
// Any unmet condition gives no supplier, never 0.
std::optional<int> FornitoreAffiliato()
{
    if (!app::SettingYes(QStringLiteral("GestioneAffiliati"))) return std::nullopt;
    const int gruppo = app::SettingInteger(QStringLiteral("Gruppo"));
    bool ok = false;
    const int modem = app::Setting(QStringLiteral("ModemId")).trimmed().toInt(&ok);
    if (gruppo > 0 && ok && modem > 0) return gruppo;
    return std::nullopt;
}

PrezziRiga PrezziRichiesta(TDati &dati, const Richiesta &r, int listino, double aliquota,
                           const QString &divisa, PrezziRiga p)
{
    db::Database &main = *dati.Database2;
    // A price row without a currency is taken as written in the line's.
    auto cambia = [&](const QString &da, double importo) {
        // An amount already in the line's currency is returned untouched, which avoids a needless
        // conversion.
        return da.isEmpty() || da == divisa ? importo : dati.Cambia(da, divisa, importo);
    };
    // A typed price wins over both price lists and is not converted, so it is taken to be in the
    // line's currency already.
    if (r.prezzo != 0) {
        if (r.prezzoConIva) {
            p.unitarioIC = r.prezzo;
            // The side that was typed is kept exactly and only the other is computed. At a rate of
            // 22, a typed 122 with VAT gives 100 without it, and a typed 100 without VAT gives 122
            // with it.
            p.unitarioIE = Quattro(r.prezzo / ((100 + aliquota) / 100));
        } else {
            p.unitarioIE = r.prezzo;
            p.unitarioIC = Quattro(r.prezzo * (100 + aliquota) / 100);
        }
        // The typed price is final, so discounts from an existing line must not reduce it again.
        // The free goods fields stay as they were passed.
        p.sc1 = 0;
        p.sc2 = 0;
        return p;
    }
    if (!r.ordine) {
        const bool avanzati = app::SettingYes(QStringLiteral("GestioneAvanzataListini"));
        // The list rows are found through the article behind the requested code, not through the
        // code itself, so rows of the article's other codes come back too.
        QSqlQuery q = main.Run(
            QStringLiteral(
                "SELECT l.LISTINO, l.COD_ALT, l.COD_PER, c.COD_PER, c.INIZIO, c.FINE, l.PREZZOIC, "
                "l.PREZZOIE, l.SCONTO1, l.SCONTO2, l.DIVISA, CASE WHEN l.ID_FOR = '' OR l.ID_FOR = "
                "(SELECT ID_FOR FROM LISTFOR WHERE COD_ALT = ?) THEN 1 ELSE 0 END FROM LISTCLI l LEFT "
                "JOIN CALENDARI c ON c.COD_PER = l.COD_PER WHERE l.COD_ART = (SELECT COD_ART FROM "
                "LISTFOR WHERE COD_ALT = ?) ORDER BY l.COD_ART, l.LISTINO, l.ID_FOR, l.COD_PER"),
            {r.codAlt, r.codAlt});
        QList<QVariantList> righe;
        QList<std::pair<int, bool>> codici;
        // Rows are copied out first because RigheDelCodice picks among them by index. Column 11,
        // the ID_FOR flag, goes with the list number into `codici` and is not copied to `righe`.
        while (db::Avanti(q)) {
            QVariantList valori;
            for (int i = 0; i < 11; ++i)
                valori << q.value(i);
            righe << valori;
            codici.append({q.value(0).toInt(), q.value(11).toInt() == 1});
        }
        bool proprio = false;
        // Each row that applies overwrites the one before, so the last one decides. With lists 1,
        // 2 and 3 in that order and `listino` 2, row 1 sets the prices, row 2 replaces them and
        // sets `proprio`, and row 3 ends the loop.
        for (int i : documents::RigheDelCodice(codici)) {
            const QVariantList &v = righe.at(i);
            const int riga = v.at(0).toInt();
            // With advanced list management on, a price belongs to one code, so rows of the
            // article's other codes are skipped.
            if (avanzati && v.at(1).toInt() != r.codAlt) continue;
            if (proprio && riga > listino) break;
            // A null here means that no calendar joined, and the row applies on any day. Otherwise
            // both end dates are included, and a missing start is as open as a missing end.
            if (!v.at(3).isNull()) {
                // An open end (no "Fine") runs on, as the calendar offers it.
                const QDate inizio = v.at(4).toDate(), fine = v.at(5).toDate();
                if ((inizio.isValid() && r.oggi < inizio) || (fine.isValid() && r.oggi > fine)) continue;
            }
            const QString da = Testo(v.at(10));
            p.unitarioIC = cambia(da, v.at(6).toDouble());
            p.unitarioIE = cambia(da, v.at(7).toDouble());
            p.sc1 = v.at(8).toDouble();
            p.sc2 = v.at(9).toDouble();
            // Set only by a row that got past the calendar test, so an expired price on the
            // subject's own list doesn't stop the search.
            proprio = riga == listino;
        }
        return p;
    }
    QSqlQuery q =
        main.Run(QStringLiteral("SELECT QNTOMAGGIO, SCONTOSOLDIIE, SCONTOSOLDIIC, SCONTO1, SCONTO2, "
                                "PREZZOIE, PREZZOIC, DIVISA FROM LISTFOR WHERE COD_ALT = ?"),
                 {r.codAlt});
    // Without a supplier row the values passed in are returned unchanged.
    if (!db::Avanti(q)) return p;
    const QString da = Testo(q.value(7));
    // Free goods count only as whole pieces: a fractional quantity reads as none.
    const double omaggio = q.value(0).toDouble();
    // A supplier row with 3 sets one pack of 3 in place of the free quantity passed in; 2.5, 0 or
    // null leaves both fields as they were.
    if (omaggio > 0 && omaggio == std::floor(omaggio)) {
        p.colliOmaggio = 1;
        p.confezioneOmaggio = omaggio;
    }
    // Null prices and free goods values keep what the line already has. The two discounts below
    // have no such test, so a null there becomes 0.
    if (!q.value(1).isNull()) p.valoreOmaggioIE = cambia(da, q.value(1).toDouble());
    if (!q.value(2).isNull()) p.valoreOmaggioIC = cambia(da, q.value(2).toDouble());
    p.sc1 = q.value(3).toDouble();
    p.sc2 = q.value(4).toDouble();
    if (!q.value(5).isNull()) p.unitarioIE = cambia(da, q.value(5).toDouble());
    if (!q.value(6).isNull()) p.unitarioIC = cambia(da, q.value(6).toDouble());
    return p;
}

EsitoRichiesta CreaDocumento(TDati &dati, const Richiesta &r)
{
    db::Database &main = *dati.Database2;
    const QString codiceModello =
        app::Setting(r.ordine ? QStringLiteral("ModelloOrd") : QStringLiteral("ModelloImp"));
    const Modello modello = LeggiModello(main, r, QStringLiteral("WHERE m.CODICE = ?"), codiceModello);
    const QString soggetto = Archivio(r.ordine);
    // Only the first letter of the model's series is used, in upper case: "b12" gives "B". A model
    // without a series numbers under "A".
    const QString lettera = modello.serie.isEmpty() ? QStringLiteral("A") : modello.serie.left(1).toUpper();
    if (!modello.progressivo)
        throw db::Error(QStringLiteral("Il progressivo documento non è stato trovato!"));
    // Whatever can refuse the request is read before a number is taken.
    const Articolo articolo = LeggiArticolo(main, r.codAlt);

    // The number is identified by the model's pointer and the series letter. PrendiContatori fills
    // in `numero.preso`, and UsaNumero receives the same object later.
    documents::ProssimoNumero numero{modello.puntatore, lettera};
    const documents::BloccoContatori presi = documents::PrendiContatori(
        *dati.Database1, {.protocollo = 1, .serieprima = 1, .seriemag = 1}, &numero);
    EsitoRichiesta esito{presi.serieprima, presi.protocollo, numero.preso, presi.seriemag};

    // Opened only after the counters are taken, so a rollback here undoes rows on Database2 and
    // not the numbers drawn on Database1.
    db::Transaction transazione(main, db::Transaction::Pending::Discard);
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    const QVariant giorno = Giorno(r.oggi);
    PrezziRiga prezzi;
    // The typed free quantity goes in before pricing, so it stands unless the supplier row brings
    // its own.
    prezzi.confezioneOmaggio = r.omaggio;
    prezzi = PrezziRichiesta(dati, r, modello.listino, articolo.aliquota, divisa, prezzi);

    // The four inserts are tied together by the numbers just taken: `protocollo` links REGISTRO,
    // FATTURE and PRIMANOTA, and `serieprima` links FATTURE, PRIMANOTA and MAGAZZINO.
    main.ExecSQL(QStringLiteral("INSERT INTO REGISTRO (PROTOCOLLO, DATAREG, DATARIF, DIVISA, TIPOREG) VALUES "
                                "(?, ?, ?, ?, 'Documento')"),
                 {esito.protocollo, giorno, giorno, divisa});
    main.ExecSQL(
        QStringLiteral(
            "INSERT INTO FATTURE (PROTOCOLLO, SERIEPRIMA, DOCUMENTO, DATADOC, NUMDOC, SERIE, TIPODOC, "
            "PRESTAZIONE, CODICE, SOGGETTO, IVASOSPESA, PAGAMENTO, AGENTE, IVASPESA1, IVASPESA2, "
            "IVASPESA3, ALIQUOTAPRESTAZIONE, PROV1, PROV2, PROVEXTRA, SPESA1, SPESA2, SPESA3, SC1, SC2, "
            "BASEPROVV, IMPONIBILE, IMPONIBILEPRESTAZIONE, IMPOSTA, ESENTI, VETTORE, ACCONTO, "
            "INOLTRATO, CONTANTI, BANCOMAT, ASSEGNI, CARTECREDITO, FINANZIAMENTI, UTILIZZOCREDITI, "
            "UTILIZZOBUONI, SOSPESO) VALUES (?, ?, ?, ?, ?, ?, ?, 'N', ?, ?, 'N', 0, 0, 0, 0, 0, 0, "
            "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', 0, 0, 0, 0, 0, 0, 0, 0)"),
        {esito.protocollo, esito.serieprima, modello.codice, giorno, esito.numero, lettera, modello.tipo,
         r.soggetto, soggetto});
    // With a type of "Impegnativo" the fixed parts and the date take 31 characters, so numbers of
    // up to nine digits fit within the 40 kept below.
    const QString descrizione = modello.tipo + QStringLiteral(" nr. ") + QString::number(esito.numero) +
                                QStringLiteral(" del ") + r.oggi.toString(QStringLiteral("dd/MM/yyyy"));
    main.ExecSQL(
        QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, "
                       "SEGNO) VALUES (?, ?, ?, ?, ?, ?)"),
        {esito.serieprima, esito.protocollo, modello.mastro, r.soggetto, descrizione.left(40),
         modello.segno});
    InserisciRiga(main, esito.seriemag, esito.serieprima, divisa, r, articolo, modello.causale, r.quantita,
                  prezzi);
    AggiornaScorta(main, r, articolo.codArt);
    // Runs before the commit, so what it does on this connection stands or falls with the
    // document's rows.
    documents::UsaNumero(main, numero);
    transazione.Commit();
    return esito;
}

EsitoRichiesta AggiungiDocumento(TDati &dati, const Richiesta &r, const DocumentoAperto &documento)
{
    db::Database &main = *dati.Database2;
    const int serieprima = documento.serieprima;
    // Only the document and line numbers get filled in; `protocollo` and `numero` stay 0 because
    // no new document is made.
    EsitoRichiesta esito;
    esito.serieprima = serieprima;
    db::Transaction transazione(main, db::Transaction::Pending::Discard);
    // The header is held until the line is written: a forwarding or a deletion elsewhere waits
    // for this posting, or has already happened and refuses it.
    db::Claim(main,
              QStringLiteral("UPDATE FATTURE SET INOLTRATO = INOLTRATO WHERE SERIEPRIMA = ? AND "
                             "COALESCE(TRIM(INOLTRATO), '') = COALESCE(CAST(? AS VARCHAR(10)), '')"),
              {serieprima, documento.inoltrato.trimmed()}, 1,
              QStringLiteral("Il documento %1 è stato inoltrato, modificato o eliminato da un'altra "
                             "postazione: aggiornare la lista.")
                  .arg(documento.nome));
    // The model is chosen by type here, not by the setting CreaDocumento uses; with several of
    // that type, the lowest CODICE wins.
    const Modello modello = LeggiModello(main, r, QStringLiteral("WHERE m.TIPO = ? ORDER BY m.CODICE"),
                                         r.ordine ? QStringLiteral("Ordine") : QStringLiteral("Impegnativo"));
    const Articolo articolo = LeggiArticolo(main, r.codAlt);
    // The line follows the currency the open document was registered in, while a new document
    // takes the one from the settings.
    const QString divisa = Testo(
        main.SelectValue(QStringLiteral("SELECT r.DIVISA FROM FATTURE f, REGISTRO r WHERE f.SERIEPRIMA = ? "
                                        "AND r.PROTOCOLLO = f.PROTOCOLLO"),
                         {serieprima}));
    // Stays empty when summing is off or no line matches, and that later selects the insert over
    // the update.
    std::optional<int> esistente;
    PrezziRiga prezzi;
    prezzi.colliOmaggio = 0;
    double confezione = 0, confezioneOmaggioLetta = 0;
    if (app::SettingYes(QStringLiteral("SommaOrdine"))) {
        QSqlQuery q =
            main.Run(QStringLiteral(
                         "SELECT FIRST 1 SERIEMAG, CONFEZIONE, CONFEZIONEOMAGGIO, COLLIOMAGGIO, UNITARIOIE, "
                         "UNITARIOIC, SC1, SC2, VALOREOMAGGIOIE, VALOREOMAGGIOIC FROM MAGAZZINO WHERE "
                         "CODICEARTICOLO = ? AND CODICEPRODOTTO = ? AND SERIEPRIMA = ? ORDER BY SERIEMAG"),
                     {articolo.codArt, r.codAlt, serieprima});
        if (db::Avanti(q)) {
            esistente = q.value(0).toInt();
            confezione = q.value(1).toDouble();
            prezzi.confezioneOmaggio = q.value(2).toDouble();
            // Kept apart because `prezzi` is changed below, while the update must compare with the
            // value as it was read.
            confezioneOmaggioLetta = prezzi.confezioneOmaggio;
            prezzi.colliOmaggio = q.value(3).toInt();
            prezzi.unitarioIE = q.value(4).toDouble();
            prezzi.unitarioIC = q.value(5).toDouble();
            prezzi.sc1 = q.value(6).toDouble();
            prezzi.sc2 = q.value(7).toDouble();
            prezzi.valoreOmaggioIE = q.value(8).toDouble();
            prezzi.valoreOmaggioIC = q.value(9).toDouble();
        }
    }
    // For a line holding 10 and a request for 5, 10 is remembered for the check and 15 is written.
    // Without an existing line the sum starts from 0.
    const double confezioneLetta = confezione;
    confezione += r.quantita;
    prezzi.confezioneOmaggio += r.omaggio;
    // The existing line's prices go in as starting values, so whatever the pricing rules leave
    // unset survives the update.
    prezzi = PrezziRichiesta(dati, r, modello.listino, articolo.aliquota, divisa, prezzi);
    if (esistente) {
        // The WHERE clause compares quantities within 0.00005 because they are doubles and exact
        // equality could fail on a rounding tail. COALESCE makes a null quantity match the 0 it
        // was read as. If the line has changed or gone, no row is updated, the claim of one row
        // fails and the posting is refused.
        esito.seriemag = *esistente;
        // The line grows from the quantities just read: a change elsewhere in between is refused.
        db::Claim(main,
                  QStringLiteral(
                      "UPDATE MAGAZZINO SET DIVISA = ?, CORRISPONDENTE = 0, CALCOLA = 'N', ID_MAG = ?, "
                      "MAGAZZINO = ?, COD_REP = ?, COD_IVA = ?, NOTE = ?, COLLI = 1, CONFEZIONE = ?, "
                      "COLLIOMAGGIO = ?, CONFEZIONEOMAGGIO = ?, RIGOLIBERO = ?, UNITARIOIE = ?, UNITARIOIC = "
                      "?, SC1 = ?, SC2 = ?, VALOREOMAGGIOIE = ?, VALOREOMAGGIOIC = ? WHERE SERIEMAG = ? AND "
                      "SERIEPRIMA = ? AND ABS(COALESCE(CONFEZIONE, 0) - ?) < 0.00005 AND "
                      "ABS(COALESCE(CONFEZIONEOMAGGIO, 0) - ?) < 0.00005"),
                  {divisa,
                   modello.causale,
                   app::SettingInteger(QStringLiteral("MagRif")),
                   articolo.codRep,
                   articolo.codIva,
                   r.note.left(25),
                   confezione,
                   prezzi.colliOmaggio,
                   prezzi.confezioneOmaggio,
                   articolo.descrizione.left(40),
                   prezzi.unitarioIE,
                   prezzi.unitarioIC,
                   prezzi.sc1,
                   prezzi.sc2,
                   prezzi.valoreOmaggioIE,
                   prezzi.valoreOmaggioIC,
                   esito.seriemag,
                   serieprima,
                   confezioneLetta,
                   confezioneOmaggioLetta},
                  1,
                  QStringLiteral("La riga dell'articolo nel documento %1 è stata modificata da un'altra "
                                 "postazione: riprovare.")
                      .arg(documento.nome));
    } else {
        // A line number is drawn only on this branch, since a line that grows keeps its own.
        esito.seriemag = dati.Puntatore(QStringLiteral("seriemag"), QStringLiteral("W"));
        InserisciRiga(main, esito.seriemag, serieprima, divisa, r, articolo, modello.causale, confezione,
                      prezzi);
    }
    AggiornaScorta(main, r, articolo.codArt);
    transazione.Commit();
    return esito;
}

} // namespace orders
