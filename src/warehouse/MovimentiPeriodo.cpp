#include "warehouse/MovimentiPeriodo.h"

#include "platform/db/Error.h"
#include "platform/io/FixedWidth.h"
#include "platform/io/Unita.h"

#include <cmath>

namespace warehouse {

namespace {

[[noreturn]] void Rifiuta(const QString &valore, const QString &campo, const QString &riga)
{
    throw db::Error(
        QStringLiteral(
            "Il valore %1 del campo %2 %3 supera la larghezza del tracciato: il file non è stato scritto.")
            .arg(valore, campo, riga));
}

// A code trimmed of its blanks and padded to its field; a wider one, counted in the file's bytes,
// refuses the file: whoever reads it would take a cut code for another article.
QString Codice(const QString &valore, int larghezza, const QString &campo, const QString &riga)
{
    const QString testo = valore.trimmed();
    const qsizetype byte = io::ToWindows1252(testo).size();
    if (byte > larghezza) Rifiuta(testo, campo, riga);
    return testo + QString(larghezza - byte, QLatin1Char(' '));
}

// A name, an address or a description trimmed of its blanks, cut to its field in the file's bytes
// and padded.
QString Testo(const QString &valore, int larghezza)
{
    return io::FromWindows1252(io::CutToWidth(valore.trimmed(), larghezza)).leftJustified(larghezza, u' ');
}

// A whole number (rounded half away from zero) right-aligned in its field, with at least
// `cifre` digits.
QString Numero(double valore, int larghezza, int cifre, const QString &articolo, const QString &campo)
{
    const auto intero = static_cast<long long>(std::llround(valore));
    QString testo = QString::number(std::llabs(intero)).rightJustified(cifre, QLatin1Char('0'));
    if (intero < 0) testo.prepend(QLatin1Char('-'));
    if (testo.size() > larghezza) Rifiuta(testo, campo, QStringLiteral("dell'articolo ") + articolo);
    return testo.rightJustified(larghezza, QLatin1Char(' '));
}

QString Data(const QDate &data)
{
    return QStringLiteral("%1%2%3")
        .arg(data.day(), 2, 10, QLatin1Char('0'))
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.year(), 4, 10, QLatin1Char('0'));
}

} // namespace

QString RigaTestata(const TestataMovimenti &t)
{
    const QString riga = QStringLiteral("dell'intestazione");
    return QStringLiteral("0GB") + Testo(t.azienda, 20) + Data(t.inizio) + Data(t.fine) +
           Testo(t.ubicazione, 40) + Codice(t.cap, 5, QStringLiteral("Cap"), riga) + Testo(t.citta, 30) +
           Codice(t.prov, 2, QStringLiteral("Provincia"), riga) + QStringLiteral("1     ") +
           QString(28, QLatin1Char(' '));
}

QString RigaArticolo(const ArticoloMovimentato &a)
{
    const QString codice = a.codice.trimmed();
    const QString riga = QStringLiteral("dell'articolo ") + codice;
    return QStringLiteral("2") + Codice(a.codice, 6, QStringLiteral("Codice"), riga) +
           QString(22, QLatin1Char(' ')) + Testo(a.descrizione, 40) +
           Codice(a.unita, 2, QStringLiteral("Unità di misura"), riga) + QString(7, QLatin1Char(' ')) +
           Testo(a.fornitore, 22) + Numero(a.carico, 8, 1, codice, QStringLiteral("Carico")) +
           Numero(a.scarico, 6, 1, codice, QStringLiteral("Scarico")) +
           Numero(a.valore * 100, 8, 1, codice, QStringLiteral("Valore")) +
           Numero(a.listino * 100, 6, 3, codice, QStringLiteral("Listino")) +
           Numero(a.aliquota, 2, 1, codice, QStringLiteral("Iva")) + QString(20, QLatin1Char(' '));
}

void ScriviFileMovimenti(const QString &percorso, const TestataMovimenti &testata,
                         const QList<ArticoloMovimentato> &articoli)
{
    // Every line is laid out before anything is written: a refused one leaves no file.
    QString testo = RigaTestata(testata) + QStringLiteral("\r\n");
    for (const ArticoloMovimentato &articolo : articoli)
        testo += RigaArticolo(articolo) + QStringLiteral("\r\n");
    io::WriteFilesTogether({{io::PercorsoLocale(percorso), io::ToWindows1252(testo)}});
}

} // namespace warehouse
