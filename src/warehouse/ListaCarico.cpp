/*
 * Turns the rows waiting in Bordero into a printable loading list in two steps. LeggiBordero reads
 * them from the local database and completes each one with stock, committed quantity and EAN codes
 * from the main one. TestoListaCarico then needs no database: it lays the rows out in fixed
 * columns, splits them into pages, adds up the order's value and encodes the text. CartoniCarico
 * and PezziCarico split a quantity by the same pack rule, so their two columns add up to what was
 * ordered.
 */
#include "warehouse/ListaCarico.h"

#include "app/Calcoli.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/io/FixedWidth.h"

#include <QSqlQuery>

#include <cmath>

namespace warehouse {

namespace {

// A pack of 0 or less counts as 1, which also keeps the divisions below from dividing by zero.
double Confezione(double confezione)
{
    return confezione > 0 ? confezione : 1;
}

// A value right-aligned in its width; a longer one is written whole.
QString Destra(const QString &testo, int larghezza)
{
    return testo.rightJustified(larghezza, QLatin1Char(' '));
}

// Pads but does not cut: a longer text pushes the following columns to the right, so callers that
// need a fixed width shorten it with left() first.
QString Sinistra(const QString &testo, int larghezza)
{
    return testo.leftJustified(larghezza, QLatin1Char(' '));
}

QString Quantita(double valore)
{
    return FormatFloat(QStringLiteral("######0.00"), valore);
}

constexpr int kRighePerPagina = 48;

} // namespace

// With 30 ordered in packs of 12 this gives 2, and PezziCarico gives the other 6.
QString CartoniCarico(double ordinato, double confezione)
{
    const double cartoni = std::trunc(ordinato / Confezione(confezione));
    return cartoni > 0 ? FormatFloat(QStringLiteral("####"), cartoni) : QString();
}

QString PezziCarico(double ordinato, double confezione)
{
    const double pacco = Confezione(confezione);
    const double pezzi = ordinato - pacco * std::trunc(ordinato / pacco);
    return pezzi > 0 ? FormatFloat(QStringLiteral("######.##"), pezzi) : QString();
}

// `ordine` is joined to the statement as SQL text, not bound as a value, so it has to be a
// complete clause on Bordero's columns.
QList<RigaCarico> LeggiBordero(TDati &dati, const QString &ordine)
{
    const bool perUnita = app::SettingYes(QStringLiteral("GiacenzaUnita"));
    const int magRif = app::SettingInteger(QStringLiteral("MagRif"));
    // This query and the next are prepared once and run again for each row of the list.
    QSqlQuery ean = dati.Database2->Prepare(
        QStringLiteral("select id_for from listfor where tipocodice='EAN' and cod_art=?"));
    QSqlQuery impegnato = dati.Database2->Prepare(QStringLiteral("execute procedure IMPEGNATO(?)"));

    QList<RigaCarico> righe;
    QSqlQuery bordero = dati.Database3->Run(
        QStringLiteral(
            "select Cod_Art, Id_Art, Descriz, Descriz2, Id_Mis, Id_Imb, Posizione, Formato, Ordinato, "
            "Confezione, UnitarioIE from Bordero ") +
        ordine);
    while (db::Avanti(bordero)) {
        RigaCarico r;
        // The indexes follow the order of the select list above; a column added or moved there
        // must be moved here too.
        r.codArt = bordero.value(0).toInt();
        r.idArt = bordero.value(1).toString();
        r.descrizione = bordero.value(2).toString();
        r.descrizione2 = bordero.value(3).toString();
        r.idMis = bordero.value(4).toString();
        r.idImb = bordero.value(5).toString();
        r.posizione = bordero.value(6).toString();
        r.formato = bordero.value(7).toInt();
        r.ordinato = bordero.value(8).toDouble();
        r.confezione = bordero.value(9).toDouble();
        r.unitario = bordero.value(10).toDouble();
        r.giacenza = perUnita ? dati.GiacMagaz(r.codArt, magRif) : dati.Giacenza(r.codArt);
        db::Exec(impegnato, {r.codArt});
        r.impegnato = db::Avanti(impegnato) ? impegnato.value(0).toDouble() : 0;
        // Closes the result so that the statement can run again for the next row.
        impegnato.finish();
        db::Exec(ean, {r.codArt});
        while (db::Avanti(ean))
            r.ean << ean.value(0).toString();
        ean.finish();
        righe << r;
    }
    return righe;
}

QByteArray TestoListaCarico(const QList<RigaCarico> &righe, const TestataCarico &testata, bool ridotta)
{
    // Sets the length of the dashed rules; the columns themselves take their widths from the
    // padding further down.
    const int larghezza = ridotta ? 95 : 132;
    const QString trattini(larghezza, QLatin1Char('-'));
    QString titoli =
        QStringLiteral("  CODICI EAN    ARTICOLO        QNT     CART.   PZ.   GIACENZA           "
                       "DESCRIZIONE MERCE");
    if (!ridotta) titoli += QStringLiteral("               IMBALLO    ORDINATO  PREZZO");
    QStringList testo;
    // Adds the line end itself. Form feeds go straight into `testo` instead, so that no CR LF
    // follows them.
    const auto riga = [&testo](const QString &linea) { testo << linea + QStringLiteral("\r\n"); };
    const auto intestazione = [&] {
        riga(trattini);
        riga(titoli);
        riga(trattini);
        riga(QString());
    };

    int pagina = 1;
    riga(QStringLiteral(" "));
    riga(Sinistra(testata.descrizione, ridotta ? 95 : 125) + QStringLiteral("Pag. 1"));
    // The notes are padded to 80 only when a delivery city follows, so that its label starts at a
    // fixed column.
    riga(testata.consegna.isEmpty()
             ? testata.note
             : Sinistra(testata.note, 80) + QStringLiteral("Consegna: ") + testata.consegna);
    riga(Sinistra(testata.localita, 90) + testata.indirizzo);
    riga(QString());
    intestazione();

    int corpo = 0;
    double totale = 0;
    for (const RigaCarico &r : righe) {
        // Tested before an article is written, so its row and its further codes stay on one page.
        // The heading lines are not counted in `corpo`.
        if (corpo > kRighePerPagina) {
            testo << QStringLiteral("\f");
            ++pagina;
            riga(Sinistra(testata.descrizione, ridotta ? 95 : 125) + QStringLiteral("Pag.") +
                 QString::number(pagina));
            // Later pages repeat the description and notes but not the delivery details, which
            // appear on the first page alone.
            riga(testata.note);
            riga(QString());
            intestazione();
            corpo = 0;
        }
        // value(0) gives an empty text for an article without EAN codes, and the padding keeps the
        // columns in place. The code is cut to 13 characters in 16 and the article to 8 in 10,
        // which leaves a gap between them.
        QString linea = Sinistra(r.ean.value(0).left(13), 16) + Sinistra(r.idArt.left(8), 10) +
                        Destra(Quantita(r.ordinato), 10) +
                        Destra(CartoniCarico(r.ordinato, r.confezione), 8) +
                        Destra(PezziCarico(r.ordinato, r.confezione), 7) + QStringLiteral("  ") +
                        Destra(Quantita(r.giacenza), 8) + QStringLiteral("   ");
        if (ridotta) {
            linea += Sinistra(r.descrizione.left(38), 38);
        } else {
            linea +=
                Sinistra(r.descrizione, 40) + QLatin1Char(' ') +
                Sinistra(r.idImb + QLatin1Char(' ') + r.idMis + QLatin1Char(' ') + QString::number(r.formato),
                         11) +
                Destra(Quantita(r.impegnato), 8) +
                Destra(FormatFloat(QStringLiteral("###,###0.00"), r.unitario), 8) + QStringLiteral("  ");
        }
        riga(linea);
        // Starts from 1 because the first code is already on the article's row; each further one
        // gets a line of its own.
        for (int i = 1; i < r.ean.size(); ++i)
            riga(r.ean.at(i).left(13));
        riga(QString());
        // Counts the article's row, its further codes and the blank line: three codes make 1 + 2 +
        // 1 = 4, one or none makes 2.
        corpo += 1 + static_cast<int>(std::max<qsizetype>(r.ean.size() - 1, 0)) + 1;
        // Rounding at every step keeps binary remainders from building up over a long list.
        totale = app::RoundHalfAwayFromZero(totale + r.unitario * r.ordinato, 4);
    }
    riga(trattini);
    riga(QStringLiteral("FINE LISTA ") + testata.note);
    riga(QStringLiteral("TOTALE VALORE ORDINE:  ") + FormatFloat(QStringLiteral("###,###,###0.00"), totale));
    // Ejects the last page after the total; an empty list still prints its headings and a total of
    // 0.
    testo << QStringLiteral("\f");
    riga(QStringLiteral(" "));
    return io::ToWindows1252(testo.join(QString()));
}

} // namespace warehouse
