/*
 * Holds the rules for batches, apart from windows. Scadenza, Gs1 and Controlla work purely on the
 * values passed in, while Cerca, Esiste and ControllaEliminazione query the database they are
 * given. Batch lookups take the number together with the article, because the number alone does
 * not identify a batch.
 */
#include "warehouse/Lotti.h"

#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"

#include <QSqlQuery>

namespace warehouse::lotti {

// Division and remainder keep the sign of mesi, so the month lands between -10 and 23 and one
// correction of 12 is enough. For 30 November 2023 plus 15 months: year 2024, month 11 + 3 = 14,
// hence February 2025, and the day is cut to 28. An invalid date gives an invalid date back.
QDate Scadenza(const QDate &produzione, int mesi)
{
    if (!produzione.isValid()) return {};
    int anno = produzione.year() + mesi / 12;
    int mese = produzione.month() + mesi % 12;
    if (mese > 12) {
        mese -= 12;
        ++anno;
    } else if (mese < 1) { // a negative duration counts backwards
        mese += 12;
        --anno;
    }
    const int giorni = QDate(anno, mese, 1).daysInMonth();
    return QDate(anno, mese, std::min(produzione.day(), giorni));
}

// For EAN 1234567890128, expiry 5 March 2025 and batch A7, code128 is "01" "01234567890128" "15"
// "250305" "10" "A7" run together. The EAN is trimmed but its length is not checked here.
TestiGs1 Gs1(const QString &ean, const QDate &scadenza, const QString &numeroLotto, bool articoloTrovato)
{
    TestiGs1 t;
    if (!articoloTrovato || !scadenza.isValid()) return t;
    const QString gtin = QStringLiteral("0") + ean.trimmed();
    const QString data = scadenza.toString(QStringLiteral("yyMMdd"));
    const QString lotto = numeroLotto.trimmed();
    t.ean128 = QStringLiteral("(01)") + gtin + QStringLiteral("(15)") + data + QStringLiteral("(10)") + lotto;
    t.code128 = QStringLiteral("01") + gtin + QStringLiteral("15") + data + QStringLiteral("10") + lotto;
    t.elementi =
        QStringLiteral("[01]") + gtin + QStringLiteral("[15]") + data + QStringLiteral("[10]") + lotto;
    return t;
}

// The order of the tests decides which message the user sees when several things are missing. The
// empty result at the end has no message, which is what Valido tests.
EsitoControllo Controlla(const DatiLotto &lotto)
{
    auto fallito = [](CampoLotto campo, const char *messaggio) {
        return EsitoControllo{campo, QString::fromUtf8(messaggio)};
    };
    if (lotto.provenienza == 0)
        return fallito(CampoLotto::Provenienza, "Non è stata specificata la provenienza del lotto!");
    if (lotto.codiceArticolo == 0) return fallito(CampoLotto::Prodotto, "Non è stato indicato il prodotto!");
    if (lotto.ean.trimmed().isEmpty())
        return fallito(CampoLotto::Prodotto, "Il codice ean del prodotto non è valido!");
    if (lotto.dettagliArticolo != QLatin1String("S"))
        return fallito(CampoLotto::Prodotto, "Articolo non abilitato alla gestione dei lotti!");
    if (!lotto.produzione.isValid())
        return fallito(CampoLotto::Produzione, "Non è stata specificata la data di produzione!");
    if (!(lotto.colli * lotto.confezione > 0))
        return fallito(CampoLotto::Colli, "La quantità indicata non è corretta!");
    return {};
}

// Both texts are set on either path, so callers can show them without testing trovato.
ZonaScadenza Cerca(db::Database &main, const QString &numeroLotto, int codiceArticolo)
{
    ZonaScadenza z;
    QSqlQuery q = main.Run(QStringLiteral("SELECT ZONA, SCADENZA FROM LOTTI WHERE NUMEROLOTTO = ? AND "
                                          "CODICEARTICOLO = ?"),
                           {numeroLotto, codiceArticolo});
    if (db::Avanti(q)) {
        z.trovato = true;
        z.zona = q.value(0).toString();
        const QDate scadenza = q.value(1).toDate();
        z.scadenza = scadenza.isValid() ? scadenza.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    } else {
        z.zona = z.scadenza = QStringLiteral("n/d");
    }
    return z;
}

bool Esiste(db::Database &main, const QString &numeroLotto, int codiceArticolo)
{
    return main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM LOTTI WHERE NUMEROLOTTO = ? AND "
                                           "CODICEARTICOLO = ?"),
                            {numeroLotto, codiceArticolo})
               .toInt() > 0;
}

// The batch number is in DETTAGLI and the article in MAGAZZINO, hence the join; the same number
// used by another article does not block the delete. One matching row is enough, and a null value
// means there is none.
void ControllaEliminazione(db::Database &main, const QString &numeroLotto, int codiceArticolo)
{
    if (!main.SelectValue(QStringLiteral("SELECT FIRST 1 1 FROM MAGAZZINO m JOIN DETTAGLI d ON d.SERIEMAG = "
                                         "m.SERIEMAG WHERE m.CODICEARTICOLO = ? AND d.DETTAGLIO = ?"),
                          {codiceArticolo, numeroLotto})
             .isNull())
        throw db::Error(kLottoMovimentato);
}

} // namespace warehouse::lotti
