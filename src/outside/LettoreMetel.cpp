#include "outside/LettoreMetel.h"

#include "outside/Valori.h"
#include "platform/core/Money.h"
#include "platform/core/NumeroEsterno.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <optional>

namespace outside {

namespace {

// Columns `da`..`a` (from 1) of a line; the characters present when the line is shorter.
QString Colonne(const QString &testo, int da, int a)
{
    return testo.mid(da - 1, a - da + 1);
}

QString TestoDestra(const QString &testo, int da, int a)
{
    QString t = Colonne(testo, da, a);
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

// A whole number of its five columns, read strictly (platform/core/NumeroEsterno.h): blank is
// `vuoto`; one that does not read, or is negative, refuses the line naming its field. A pack or a
// divisor read as 0 for "1O" or "-0001" would store a price of 0 without a word.
int Intero(const QString &testo, int vuoto, const QString &campo, int linea)
{
    if (TestoVuoto(testo)) return vuoto;
    const std::optional<qint64> valore = LeggiIntero(testo);
    if (!valore || *valore < 0 || *valore > std::numeric_limits<int>::max())
        throw db::Error(ValoreNonValido(campo, linea));
    return int(*valore);
}

// The two parts joined with a decimal comma, divided, in ten-thousandths.
std::int64_t Prezzo(const QString &intero, const QString &decimali, int divisore, const QString &campo,
                    int linea)
{
    double valore = 0;
    // One part left blank reads as no units or no decimals; both blank is no number.
    const QString unita = intero.trimmed(), frazione = decimali.trimmed();
    const bool vuoto = unita.isEmpty() && frazione.isEmpty();
    if (vuoto || !LeggiNumero((unita.isEmpty() ? QStringLiteral("0") : unita) + QLatin1Char(',') +
                                  (frazione.isEmpty() ? QStringLiteral("0") : frazione),
                              valore))
        throw db::Error(ValoreNonValido(campo, linea));
    // A supplier's price is never below 0.
    if (valore < 0) throw db::Error(ValoreNonValido(campo, linea));
    const std::optional<qint64> decimillesimi = RoundedToUnits(valore / divisore, 4);
    if (!decimillesimi) throw db::Error(ValoreNonValido(campo, linea));
    return *decimillesimi;
}

} // namespace

LettoreMetel::LettoreMetel(const QString &percorso, int versione) : m_file(percorso), m_versione(versione)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw db::Error(
            QStringLiteral("Impossibile aprire il file %1.").arg(QDir::toNativeSeparators(percorso)));
    const qint64 dimensione = m_file.size();
    QString testata;
    LeggiLinea(testata);
    m_testataValida = versione == 1 ? testata.startsWith(QLatin1String("TESTATA"))
                                    : testata.startsWith(QLatin1String("LISTINO METEL"));
    m_identificativo = (versione == 1 ? Colonne(testata, 17, 19) : Colonne(testata, 21, 23)).trimmed();
    const qint64 resto = dimensione - (testata.size() + 2);
    QString prima;
    const qint64 misura = LeggiLinea(prima) ? prima.size() + 2 : 0;
    m_stima = misura > 0 && resto > 0 ? int(std::llround(double(resto) / double(misura))) : 0;
    m_file.seek(0);
    m_linea = 0;
    QString scarta;
    LeggiLinea(scarta);
}

bool LettoreMetel::LeggiLinea(QString &testo)
{
    if (m_file.atEnd()) return false;
    QByteArray bytes = m_file.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    ++m_linea;
    QStringDecoder decoder("windows-1252");
    testo = decoder(bytes);
    return true;
}

bool LettoreMetel::Avanti(RigaMetel &riga)
{
    QString testo;
    while (LeggiLinea(testo)) {
        // A blank line (the one many programs leave after the last product) is no product.
        if (testo.trimmed().isEmpty()) continue;
        riga = Taglia(testo, m_versione, m_linea);
        return true;
    }
    return false;
}

RigaMetel LettoreMetel::Taglia(const QString &testo, int versione, int linea)
{
    RigaMetel r;
    if (versione == 1) {
        r.codice = TestoDestra(testo, 1, 16);
        r.chiave = r.codice;
        r.ean = TestoDestra(testo, 17, 29);
        r.descrizione = TestoDestra(testo, 30, 72);
        r.quantita = Intero(Colonne(testo, 73, 77), 0, QStringLiteral("Quantità"), linea);
        r.acquisto =
            Prezzo(Colonne(testo, 105, 113), Colonne(testo, 114, 114), 1, QStringLiteral("Prezzo"), linea);
        r.pubblico = r.acquisto;
    } else {
        r.chiave = TestoDestra(testo, 1, 19);
        r.codice = TestoDestra(testo, 4, 19);
        r.ean = TestoDestra(testo, 20, 32);
        r.descrizione = TestoDestra(testo, 33, 75);
        r.quantita = Intero(Colonne(testo, 86, 90), 0, QStringLiteral("Quantità"), linea);
        // A divisor of 0 divides by nothing: it was once read as 1, pricing the line a hundred or a
        // thousand times over.
        const int divisore = Intero(Colonne(testo, 121, 125), 1, QStringLiteral("Divisore"), linea);
        if (divisore == 0) throw db::Error(ValoreNonValido(QStringLiteral("Divisore"), linea));
        r.acquisto = Prezzo(Colonne(testo, 98, 106), Colonne(testo, 107, 108), divisore,
                            QStringLiteral("Prezzo Rivenditore"), linea);
        r.pubblico = Prezzo(Colonne(testo, 109, 117), Colonne(testo, 118, 119), divisore,
                            QStringLiteral("Prezzo Pubblico"), linea);
    }
    if (r.ean == QLatin1String("0000000000000")) r.ean.clear();
    return r;
}

} // namespace outside
