/*
 * Loads the web shop's order file into three local tables and builds the answer file that reports
 * rejected orders. LeggiFileOrdini decodes the bytes, cuts each line into sections, blocks and
 * fields, checks them and stores the fields as text; the Prog number given to a line ties together
 * its rows in EComOrd, EComCli and EComDet. ScriviRispostaRifiutati works from those tables, so it
 * needs the orders loaded and Lav set to '3' on the ones to refuse. Totals are summed as whole
 * ten-thousandths, which keeps rounding errors from piling up over a long file.
 */
#include "outside/Commercio.h"

#include "platform/core/Italian.h"
#include "platform/core/LimiteImporti.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Transaction.h"
#include "platform/io/FixedWidth.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <optional>

namespace outside {

namespace {

const QChar kSeparatore(0x00A6);

QStringList Campi(const QString &blocco)
{
    return blocco.split(kSeparatore);
}

// Adds ten-thousandths to a running amount; false when the sum is beyond what an amount holds.
bool SommaEntroImporti(qint64 somma, qint64 parte, qint64 &risultato)
{
    // The limit is 9223372036854770000, just under the qint64 maximum. The test subtracts parte
    // from the limit instead of adding it to somma, so it cannot overflow itself: with somma at
    // the limit and parte 1, the sum is refused before it is computed.
    constexpr qint64 limite = qint64(922337203685477) * 10000;
    if (parte > 0 ? somma > limite - parte : somma < -limite - parte) return false;
    risultato = somma + parte;
    return true;
}

QString Errore(int riga, const QString &motivo)
{
    // The reason goes in last because it can quote text from the file: a "%1" inside it would be
    // filled by a later arg().
    return QStringLiteral("Riga %1 del file ordini: %2").arg(riga).arg(motivo);
}

// The statement names no columns, so the fields must stand in the table's own column order, after
// prog. The 15 fields of an order give 16 placeholders.
void Inserisci(db::Database &local, const QString &tabella, int prog, const QStringList &campi)
{
    QStringList segnaposti(campi.size() + 1, QStringLiteral("?"));
    QVariantList valori{prog};
    for (const QString &campo : campi)
        valori << campo;
    db::Exec(local.Cached(QStringLiteral("insert into %1 values (%2)").arg(tabella, segnaposti.join(u','))),
             valori);
}

} // namespace

QString DaWindows1252(const QByteArray &bytes)
{
    static const char16_t alti[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString testo;
    testo.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xA6 would be negative and decode wrongly without
        // this cast.
        const auto b = static_cast<unsigned char>(c);
        // Bytes outside 0x80 to 0x9F equal their code point, so the separator byte 0xA6 becomes
        // U+00A6, the character Campi splits on.
        testo += (b >= 0x80 && b < 0xA0) ? QChar(alti[b - 0x80]) : QChar(b);
    }
    return testo;
}

LetturaOrdini LeggiFileOrdini(db::Database &local, const QByteArray &contenuto,
                              const std::function<double(double)> &cambia)
{
    QList<QByteArray> righe = contenuto.split('\n');
    for (QByteArray &riga : righe) {
        if (riga.endsWith('\r')) riga.chop(1);
    }
    // The last line break ends the last line; it does not start another.
    if (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();

    LetturaOrdini lettura;
    // Emptied on their own, so that a file refused halfway leaves no orders of an earlier one.
    {
        db::Transaction svuota(local);
        for (const char *tabella : {"EComOrd", "EComCli", "EComDet"})
            local.ExecSQL(QStringLiteral("delete from %1").arg(QLatin1String(tabella)));
        svuota.Commit();
    }
    // An empty file is no error: it yields zero counts, with the tables already emptied above.
    if (righe.isEmpty()) return lettura;
    db::Transaction transazione(local);
    lettura.intestazione = DaWindows1252(righe.first()).replace(u'#', u' ');
    for (int n = 1; n < righe.size(); ++n) {
        const int numero = n + 1;
        const QString riga = DaWindows1252(righe.at(n));
        const QStringList sezioni = riga.split(QStringLiteral("[#]"));
        // A blank line among the orders gives a single section and is refused here too.
        if (sezioni.size() != 3)
            throw FileOrdiniErrato(
                Errore(numero, QStringLiteral("la riga non contiene ordine, cliente e articoli.")));
        const QStringList ordine = Campi(sezioni.at(0));
        const QStringList cliente = Campi(sezioni.at(1));
        if (ordine.size() != kCampiOrdine)
            throw FileOrdiniErrato(
                Errore(numero, QStringLiteral("l'ordine non ha %1 campi.").arg(kCampiOrdine)));
        if (cliente.size() != kCampiCliente)
            throw FileOrdiniErrato(
                Errore(numero, QStringLiteral("il cliente non ha %1 campi.").arg(kCampiCliente)));
        // Numbers are read once, strictly, as the Italian regional settings write them.
        const std::optional<qint64> idOrd = LeggiIntero(ordine.at(0));
        if (!idOrd || *idOrd < std::numeric_limits<int>::min() || *idOrd > std::numeric_limits<int>::max())
            throw FileOrdiniErrato(Errore(
                numero, QStringLiteral("numero d'ordine (IdOrd) \"%1\" non valido.").arg(ordine.at(0))));
        const std::optional<double> totale = LeggiDecimale(ordine.at(9), SeparatoreDecimale::Italiano);
        if (!totale || !EntroImporti(*totale))
            throw FileOrdiniErrato(Errore(
                numero, QStringLiteral("totale dell'ordine (Totale) \"%1\" non valido.").arg(ordine.at(9))));
        // The total in the firm's currency, and the running value of the file, are amounts too.
        const double cambiato = cambia(*totale);
        // The range test must come before llround, whose result is unspecified for a value that
        // does not fit. A converted total of 12.34 adds 123400 to the running value.
        if (!EntroImporti(cambiato) ||
            !SommaEntroImporti(lettura.valore, std::llround(cambiato * 10000), lettura.valore))
            throw FileOrdiniErrato(Errore(
                numero, QStringLiteral("totale dell'ordine (Totale) \"%1\" fuori dai limiti consentiti.")
                            .arg(ordine.at(9))));
        // The order and buyer rows go in before the items are checked. A bad item throws past the
        // Commit below, so these rows are not kept either.
        Inserisci(local, QStringLiteral("EComOrd"), n, ordine);
        Inserisci(local, QStringLiteral("EComCli"), n, cliente);
        // Splitting an empty section still gives one empty block, which fails the field count: an
        // order needs at least one item.
        const QStringList blocchi = sezioni.at(2).split(QStringLiteral("<#>"));
        for (int a = 0; a < blocchi.size(); ++a) {
            const QStringList articolo = Campi(blocchi.at(a));
            if (articolo.size() != kCampiArticolo)
                throw FileOrdiniErrato(Errore(
                    numero, QStringLiteral("l'articolo %1 non ha %2 campi.").arg(a + 1).arg(kCampiArticolo)));
            const std::optional<double> quantita =
                LeggiDecimale(articolo.at(3), SeparatoreDecimale::Italiano);
            // A blank quantity is accepted; any other text must read as a number within range. The
            // number serves only for this check, since the row stores the text as it came.
            if ((!quantita || !EntroImporti(*quantita)) && !TestoVuoto(articolo.at(3)))
                throw FileOrdiniErrato(
                    Errore(numero, QStringLiteral("quantità dell'articolo %1 (Qtaord) \"%2\" non valida.")
                                       .arg(a + 1)
                                       .arg(articolo.at(3))));
            Inserisci(local, QStringLiteral("EComDet"), n, articolo);
            ++lettura.articoli;
        }
        ++lettura.ordini;
    }
    transazione.Commit();
    return lettura;
}

QString TestoStato(const QString &codice)
{
    static const QStringList testi{QStringLiteral("Evaso"), QStringLiteral("Parzialmente Evaso"),
                                   QStringLiteral("Inevaso"), QStringLiteral("Annullato"),
                                   QStringLiteral("Sospeso")};
    bool ok = false;
    const int n = codice.trimmed().toInt(&ok);
    // Text that is not a number, or a code outside 1 to 5 such as "0" or "6", gives an empty
    // string.
    return ok && n >= 1 && n <= 5 ? testi.at(n - 1) : QString();
}

QString IntestazioneRisposta(const QDateTime &quando)
{
    return QStringLiteral("Nivora Exchange File#1.0#Ordini#Update#") + FormatDate(quando.date()) + u'#' +
           quando.time().toString(QStringLiteral("HH:mm:ss"));
}

QString RigaRifiuto(const QString &idOrd, const QStringList &idArticoli)
{
    // The separators keep each block at the field count the reader uses. An item is its id, 10
    // separators, "4" and 3 more: 13 separators, so 14 fields with the state at index 10. The
    // order block has 14 separators for 15 fields, with "4" at index 2 and "1" at index 14; the 16
    // separators of the buyer make 17 empty fields.
    const auto separatori = [](int n) { return QString(n, kSeparatore); };
    QStringList articoli;
    for (const QString &id : idArticoli)
        articoli << id + separatori(10) + u'4' + separatori(3);
    return idOrd + separatori(2) + u'4' + separatori(12) + u'1' + QStringLiteral("[#]") + separatori(16) +
           QStringLiteral("[#]") + articoli.join(QStringLiteral("<#>"));
}

int ScriviRispostaRifiutati(db::Database &local, const QString &percorso, const QDateTime &quando)
{
    // The whole answer is built in memory before anything is written, so a query that fails leaves
    // the target untouched. With no rejected orders the file still gets its header line and the
    // result is 0.
    QByteArray contenuto = io::ToWindows1252(IntestazioneRisposta(quando)) + "\r\n";
    int rifiutati = 0;
    QSqlQuery ordini =
        local.Run(QStringLiteral("select Prog, IdOrd from EComOrd where Lav = '3' order by Prog"));
    while (db::Avanti(ordini)) {
        QStringList id;
        QSqlQuery articoli = local.Run(QStringLiteral("select Id from EComDet where Prog = ? order by rowid"),
                                       {ordini.value(0)});
        while (db::Avanti(articoli))
            id << articoli.value(0).toString();
        contenuto += io::ToWindows1252(RigaRifiuto(ordini.value(1).toString(), id)) + "\r\n";
        ++rifiutati;
    }
    io::WriteFilesTogether({{percorso, contenuto}});
    return rifiutati;
}

} // namespace outside
