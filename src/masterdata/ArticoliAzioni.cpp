/*
 * Computes the values the article form's commands need and carries out their writes, with no
 * access to the form itself. The size, label and cost functions work on their arguments alone. The
 * copy and the lock act on datasets the caller has already positioned, and only the lock posts.
 * The transfer works on the main connection and replaces its transaction.
 */
#include "masterdata/ArticoliAzioni.h"

#include "masterdata/RecordEditorSession.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <cmath>

namespace masterdata {

const QString kErroreImmagine = QStringLiteral("Errore durante il caricamento dell'immagine.");
const QString kConfermaTrasferimento = QStringLiteral("Confermi trasferimento codice prodotto?");
const QString kErroreTrasferimento = QStringLiteral("Errore durante il trasferimento del prodotto.");

namespace {
constexpr int kLarghezzaMassima = 600;
constexpr int kAltezzaMassima = 230;
} // namespace

// Pictures are only shrunk, never enlarged. For 1200 x 800 the width step gives 600 x 400, then
// the height step gives 345 x 230.
QSize DimensioneImmagine(QSize originale)
{
    int w = originale.width();
    int h = originale.height();
    // An empty size goes back unchanged, which also keeps the divisions below away from zero.
    if (w <= 0 || h <= 0) return originale;
    if (w > kLarghezzaMassima) {
        h = int(std::lround(double(h) / w * kLarghezzaMassima));
        w = kLarghezzaMassima;
    }
    if (h > kAltezzaMassima) {
        w = int(std::lround(double(w) / h * kAltezzaMassima));
        h = kAltezzaMassima;
    }
    return {w, h};
}

int NumeroEtichette(double giacenza, bool etichettaSingola)
{
    if (etichettaSingola) return 1;
    // Halves to even, as whole quantities round.
    return int(std::abs(std::nearbyint(giacenza)));
}

CostoListino CostoPerListino(double giacenza, double ultimoCosto)
{
    CostoListino c;
    c.quantita = std::round(giacenza * 10000.0) / 10000.0;
    // Tested after rounding to four decimals, so a stock of 0.00004 also counts as one unit. A
    // negative stock keeps its sign: -2 at a cost of 5 gives a value of -10.
    if (c.quantita == 0) c.quantita = 1;
    c.ultimoCosto = std::abs(ultimoCosto);
    c.valore = c.quantita * c.ultimoCosto;
    return c;
}

const QStringList &CampiDuplicati()
{
    static const QStringList campi{
        QStringLiteral("DESCRIZ"),    QStringLiteral("DESCRIZ2"),  QStringLiteral("FORMATO"),
        QStringLiteral("CONFEZIONE"), QStringLiteral("POSIZIONE"), QStringLiteral("SCORTAMIN"),
        QStringLiteral("DISTINTA"),   QStringLiteral("COD_MIS"),   QStringLiteral("COD_IMB"),
        QStringLiteral("COD_REP"),    QStringLiteral("ELABORA"),   QStringLiteral("DETTAGLI"),
        QStringLiteral("SUBIMBALLO"), QStringLiteral("BLINDATO")};
    return campi;
}

// The new row must already be in insert, and posting it is left to the caller. BLINDATO is among
// the columns, so a copy of a locked article starts locked.
void CopiaArticolo(const db::Dataset &origine, db::Dataset &nuovo)
{
    for (const QString &campo : CampiDuplicati())
        nuovo.FieldByName(campo).SetValue(origine.FieldByName(campo).Value());
}

void InvertiBlocco(db::Dataset &articoli)
{
    articoli.Edit();
    db::Field &blindato = articoli.FieldByName(QStringLiteral("BLINDATO"));
    blindato.SetValue(blindato.IsYes() ? QString() : QStringLiteral("S"));
    articoli.FieldByName(QStringLiteral("DATAMAN")).Clear();
    articoli.Post();
}

bool TrasferisciCodice(int codArt, int codAlt, int codArtNuovo, int codAltNuovo, bool unifica)
{
    // Checked before the session is touched, so a refusal leaves pending edits alone. Both targets
    // are required even for a plain move, which does not pass codAltNuovo.
    if (codArtNuovo == 0 || codAltNuovo == 0) return false;
    db::Database &database = *Dati->Database2;
    EditingSession sessione(database);
    try {
        // What the editing forms had pending is kept: the move runs on committed rows.
        db::Transaction transazione(database, db::Transaction::Pending::CommitFirst);
        if (unifica)
            database.ExecSQL(QStringLiteral("EXECUTE PROCEDURE UNIFICA (?, ?, ?, ?)"),
                             {codArt, codAlt, codArtNuovo, codAltNuovo});
        else
            database.ExecSQL(QStringLiteral("EXECUTE PROCEDURE TRASFERISCI (?, ?, ?)"),
                             {codArt, codAlt, codArtNuovo});
        transazione.Commit();
    } catch (const db::Error &) {
        // The transaction object belongs to the try block, so it is already destroyed here and a
        // new one can begin. The error's own text is replaced by the general message.
        sessione.Begin();
        throw db::Error(kErroreTrasferimento);
    }
    sessione.Begin();
    return true;
}

} // namespace masterdata
