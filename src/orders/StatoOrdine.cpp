/*
 * Turns the stored state of an order or commitment into labels and permitted actions, and performs
 * the writes that change the state or cut a line. Each state write opens its own
 * db::OwnTransaction on dati.Database2 and commits as its last database step, so an exception or
 * early return leaves nothing committed. ImpostaStato and RiproponiRiga first claim the document
 * with RivendicaDocumento, then repeat in their WHERE the value the list showed. A cut runs from
 * TagliaRiga, which retries, through TagliaUnaRiga, which owns the transaction, to
 * RimuoviRigaOrdine, which needs the caller's transaction already open.
 */
#include "orders/StatoOrdine.h"
#include "orders/RicercaDocumenti.h"

#include "app/Cancellazioni.h"
#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QSqlQuery>

#include <stdexcept>

namespace orders {

namespace {

// Text that arrives as a byte array is decoded as UTF-8. Nothing is trimmed here.
QString Testo(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// The session's display mask, with a two-decimal mask when the session has none.
QString FormatoDisplay()
{
    const QString display = app::CurrentSession().formats.display;
    return display.isEmpty() ? QStringLiteral("###,###,##0.00") : display;
}

// Midnight at the start of the day, so that a date is bound as a date and time without a stray
// hour.
QVariant Giorno(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

TipoOrdine Tipo(const QString &documento, const QString &modelloOrd, const QString &modelloImp)
{
    // Tested before the settings: an unset ModelloOrd would otherwise equal an empty model name
    // and turn the document into an order.
    if (documento.isEmpty()) return TipoOrdine::Altro;
    // When both settings name the same model, the order wins because it is compared first.
    if (documento == modelloOrd) return TipoOrdine::Ordine;
    if (documento == modelloImp) return TipoOrdine::Impegnativo;
    return TipoOrdine::Altro;
}

TipoOrdine Tipo(const QString &documento)
{
    return Tipo(documento, app::Setting(QStringLiteral("ModelloOrd")),
                app::Setting(QStringLiteral("ModelloImp")));
}

QString EtichettaStato(const QString &stato)
{
    static const struct {
        const char *valore, *etichetta;
    } etichette[] = {{"", "PROVVISORIO"},
                     {"S", "INOLTRATO"},
                     {"D", "DISDETTATO"},
                     {"R", "INEVASO"},
                     {"C", "PARZIALMENTE CONSEGNATO"},
                     {"N", "NON DISPONIBILE"}};
    // Only surrounding blanks are ignored; the comparison is case-sensitive. A code outside the
    // table, such as "T", gives an empty text, which EtichettaStoria and EtichettaMessaggio each
    // replace with a default of their own.
    const QString v = stato.trimmed();
    for (const auto &e : etichette)
        if (v == QLatin1String(e.valore)) return QString::fromLatin1(e.etichetta);
    return {};
}

QString EtichettaStoria(const QString &stato)
{
    const QString e = EtichettaStato(stato);
    return e.isEmpty() ? QStringLiteral("PROVVISORIO") : e;
}

QString EtichettaMessaggio(const QString &stato)
{
    const QString v = stato.trimmed();
    // The empty state is kept away from EtichettaStato, which would answer "PROVVISORIO". So ""
    // and "T" both read "INOLTRATO" here, while "D" still reads "DISDETTATO".
    const QString e = v.isEmpty() ? QString() : EtichettaStato(v);
    return e.isEmpty() ? QStringLiteral("INOLTRATO") : e;
}

QString EtichettaDisponibile(const QString &disponibile)
{
    return disponibile.trimmed() == QLatin1String("N") ? QStringLiteral("NON DISPONIBILE")
                                                       : QStringLiteral("IN ATTESA");
}

VociStato Abilitazioni(TipoOrdine tipo, const QString &stato, const QString &disponibile,
                       const QString &fornitore)
{
    const QString s = stato.trimmed();
    const bool nonDisponibile = disponibile.trimmed() == QLatin1String("N");
    const bool ordine = tipo == TipoOrdine::Ordine;
    const bool conStato = tipo != TipoOrdine::Altro;
    // The flags start as false, so a document of type Altro gets the history and forwarding items
    // off; only riproponi can still be on for it, through an availability of "N".
    VociStato v;
    v.taglia = v.storia = conStato;
    v.inoltra = conStato && s != QLatin1String("R");
    v.controlloMerce = ordine;
    // An order can be proposed again through its own state or the line's availability, a
    // commitment only through the latter. With state "D" and an empty availability, an order gives
    // true and a commitment false.
    v.riproponi =
        ordine ? (s == QLatin1String("N") || s == QLatin1String("D") || nonDisponibile) : nonDisponibile;
    v.disdetta = ordine && s != QLatin1String("D");
    v.creaMessaggio = ordine && (s == QLatin1String("S") || s == QLatin1String("D"));
    // For type Altro the caption stays unset, which tells the caller to leave the menu text alone.
    if (conStato) {
        if (!s.isEmpty())
            v.testoInoltra = QStringLiteral("Ripristina");
        else
            v.testoInoltra =
                ordine ? QStringLiteral("Inoltra a ") + fornitore : QStringLiteral("Inoltra a Sede");
    }
    return v;
}

QString StatoDopoInoltra(const QString &stato)
{
    // A toggle: "" becomes "S", while "S", "D" or any other state becomes "", the provisional one.
    return stato.trimmed().isEmpty() ? QStringLiteral("S") : QString();
}

std::optional<QString> DomandaMinimo(TDati &dati, int serieprima, int fornitore)
{
    QSqlQuery f = dati.Database2->Run(
        QStringLiteral("SELECT NOMINATIVO, ORDINEMINIMO, DIVISA FROM FORNITORI WHERE COD_CLI = ?"),
        {fornitore});
    if (!db::Avanti(f)) return std::nullopt;
    const QString nome = Testo(f.value(0));
    const QString divisaFornitore = Testo(f.value(2));
    const QString divisa = app::Setting(QStringLiteral("Divisa"));
    // The supplier's minimum is in the supplier's own currency, so it is converted to the
    // company's before the comparison; the question prints both amounts in that currency.
    const Money minimo = Money::FromDouble(dati.Cambia(divisaFornitore, divisa, f.value(1).toDouble()));
    const Money valore = dati.ValoreOrdine(serieprima);
    // Strictly greater: with a minimum of 100.00, an order worth 99.99 raises the question and one
    // worth exactly 100.00 does not.
    if (!(minimo > valore)) return std::nullopt;
    const QString formato = FormatoDisplay();
    return QStringLiteral("Importo ordine (") + divisa + QLatin1Char(' ') +
           FormatFloat(formato, valore.ToDouble()) + QStringLiteral(") inferiore al minimo previsto da ") +
           nome + QStringLiteral(" (") + divisa + QLatin1Char(' ') + FormatFloat(formato, minimo.ToDouble()) +
           QStringLiteral("). Sei sicuro di voler continuare ?");
}

QString DocumentoCambiato(const DocumentoElencato &documento)
{
    return QStringLiteral("Il documento %1 è stato modificato o eliminato da un'altra postazione: "
                          "aggiornare la lista.")
        .arg(documento.nome);
}

bool ImpostaStato(TDati &dati, const DocumentoElencato &documento, const QString &statoLetto,
                  const QString &stato, const QDate &oggi, const std::function<bool()> &dopo)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    // Claimed before the order file or the letter is written: a second workstation acting on
    // the same list finds it taken and sends nothing.
    RivendicaDocumento(main, documento);
    // An empty text is bound as NULL: a provisional order compares as ''.
    const QVariantList chiave = {documento.serieprima, statoLetto.trimmed()};
    // Forwarding also moves the document date to `oggi`; the other states leave DATADOC untouched.
    // In both statements the state read from the list must still be in the row, with NULL and
    // blanks counted as ''. If the list showed "S" and the row now holds "D", no row matches.
    if (stato == QLatin1String("S"))
        db::Claim(main,
                  QStringLiteral("UPDATE FATTURE SET INOLTRATO = ?, DATADOC = ? WHERE SERIEPRIMA = ? AND "
                                 "COALESCE(TRIM(INOLTRATO), '') = COALESCE(CAST(? AS VARCHAR(10)), '')"),
                  QVariantList{stato, Giorno(oggi)} + chiave, 1, DocumentoCambiato(documento));
    else
        db::Claim(main,
                  QStringLiteral("UPDATE FATTURE SET INOLTRATO = ? WHERE SERIEPRIMA = ? AND "
                                 "COALESCE(TRIM(INOLTRATO), '') = COALESCE(CAST(? AS VARCHAR(10)), '')"),
                  QVariantList{stato} + chiave, 1, DocumentoCambiato(documento));
    // An empty `dopo` counts as success. A false result leaves before the commit, so the state
    // written above is not kept.
    if (dopo && !dopo()) return false;
    transazione.Commit();
    return true;
}

void RiproponiRiga(TDati &dati, const DocumentoElencato &documento, int seriemag,
                   const QString &disponibileLetto)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    RivendicaDocumento(main, documento);
    // The line must belong to the claimed document and still have the availability the list
    // showed; clearing it to NULL takes away the "N".
    db::Claim(
        main,
        QStringLiteral("UPDATE MAGAZZINO SET DISPONIBILE = NULL WHERE SERIEMAG = ? AND SERIEPRIMA = ? AND "
                       "COALESCE(TRIM(DISPONIBILE), '') = COALESCE(CAST(? AS VARCHAR(10)), '')"),
        {seriemag, documento.serieprima, disponibileLetto.trimmed()}, 1, DocumentoCambiato(documento));
    transazione.Commit();
}

bool SegnaTrasmesso(TDati &dati, int serieprima, const QDate &oggi)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    // The row count tells the caller whether the document still existed; zero rows is not an error
    // here.
    const int righe =
        main.ExecSQL(QStringLiteral("UPDATE FATTURE SET INOLTRATO = 'T', DATARIT = ? WHERE SERIEPRIMA = ?"),
                     {Giorno(oggi), serieprima});
    transazione.Commit();
    return righe > 0;
}

void TieniDocumento(db::Database &main, int serieprima)
{
    // Without it two workstations removing two lines of one document each count the other's line
    // as still there, and the emptied header is never removed. A write, not a SELECT ... WITH
    // LOCK: the lock conflict of that is raised while fetching, where it is not reported.
    main.ExecSQL(QStringLiteral("UPDATE FATTURE SET SERIEPRIMA = SERIEPRIMA WHERE SERIEPRIMA = ?"),
                 {serieprima});
}

QString RigaDocumento(bool ordine, const QDate &data)
{
    return (ordine ? QStringLiteral("dell'ordine del ") : QStringLiteral("dell'impegnativo del ")) +
           data.toString(QStringLiteral("dd/MM/yyyy"));
}

RigaTagliata RimuoviRigaOrdine(db::Database &main, int seriemag, int serieprima, int protocollo,
                               const QString &nome)
{
    // Must come first: the count of remaining lines below decides whether the header goes, so no
    // other cut of this document may run in between.
    TieniDocumento(main, serieprima);
    // Read before the removal, since the caller may need these values once the row is gone. The
    // pieces include the free ones: 2 packs of 6 plus 1 free pack of 6 give 18.
    QSqlQuery riga = main.Run(
        QStringLiteral(
            "SELECT CODICEARTICOLO, CODICEPRODOTTO, (COLLI*CONFEZIONE+COLLIOMAGGIO*CONFEZIONEOMAGGIO) "
            "FROM MAGAZZINO WHERE SERIEMAG = ?"),
        {seriemag});
    if (!db::Avanti(riga)) {
        // Cut or delivered by another workstation since the clerk's list was read.
        if (!nome.isEmpty())
            throw db::ItemTaken(QStringLiteral("La riga %1 è già stata tagliata o evasa da un'altra "
                                               "postazione: aggiornare l'elenco.")
                                    .arg(nome));
        throw std::runtime_error("Record movimento non trovato!");
    }
    RigaTagliata tagliata{riga.value(0), riga.value(1), riga.value(2)};
    // The cursor is closed before the procedure changes the same table; the values were already
    // copied into `tagliata`.
    riga.finish();
    tagliata.rimaste =
        main.SelectValue(QStringLiteral("SELECT REC FROM TAGLIAORDINE(?, ?)"), {seriemag, serieprima})
            .toInt();
    if (tagliata.rimaste == 0) {
        // Runs while the header row still exists, so it has to stay ahead of the DELETE.
        app::cancellazioni::PrimaDiEliminare(main, QStringLiteral("FATTURE"), serieprima);
        main.ExecSQL(QStringLiteral("DELETE FROM FATTURE WHERE SERIEPRIMA = ?"), {serieprima});
        main.ExecSQL(QStringLiteral("DELETE FROM PRIMANOTA WHERE SERIEPRIMA = (SELECT MIN(SERIEPRIMA) FROM "
                                    "PRIMANOTA WHERE PROTOCOLLO = ?)"),
                     {protocollo});
        main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE PROTOCOLLO = ? AND NOT EXISTS (SELECT 1 FROM "
                                    "PRIMANOTA WHERE PROTOCOLLO = ?)"),
                     {protocollo, protocollo});
    }
    return tagliata;
}

namespace {

// One attempt of the cut, in a transaction of its own.
int TagliaUnaRiga(TDati &dati, const Taglio &t)
{
    db::Database &main = *dati.Database2;
    db::OwnTransaction transazione(main);
    const RigaTagliata tagliata = RimuoviRigaOrdine(main, t.seriemag, t.serieprima, t.protocollo,
                                                    RigaDocumento(!t.impegnativo, t.dataDocumento));
    // Written in the same transaction as the cut, so the line is never removed without its record,
    // nor recorded without being removed.
    if (t.impegnativo && app::SettingYes(QStringLiteral("ConservaSegnalazioni")))
        main.ExecSQL(QStringLiteral("INSERT INTO SEGNALAZIONI (SERIEMAG, CODICEARTICOLO, CODICEPRODOTTO, "
                                    "DATASEGNALAZIONE, QUANTITA, SEGNALANTE, DATATAGLIO) VALUES (?, ?, ?, "
                                    "?, ?, ?, ?)"),
                     {t.seriemag, tagliata.articolo, tagliata.prodotto, Giorno(t.dataDocumento),
                      tagliata.quantita, t.codSub, Giorno(t.oggi)});
    transazione.Commit();
    return tagliata.rimaste;
}

} // namespace

int TagliaRiga(TDati &dati, const Taglio &t)
{
    app::Contesa contesa(QStringLiteral("il documento"));
    // Each pass opens a new transaction, the failed one having ended when the exception left
    // TagliaUnaRiga. Contesa decides whether the error deserves another attempt; otherwise it is
    // rethrown unchanged. Exceptions that are not db::Error leave at once.
    for (;;) {
        try {
            return TagliaUnaRiga(dati, t);
        } catch (const db::Error &errore) {
            if (!contesa.Ancora(errore)) throw;
        }
    }
}

} // namespace orders
