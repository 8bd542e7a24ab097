/*
 * Resolves the exchange folders from the settings and finds and orders the packet files waiting in
 * them. Folder results pass through ConSeparatore, so callers can append a file name directly.
 * PacchettiInAttesa ties the rest together: FileCartella lists the matching names, NumeroPacchetto
 * extracts their numbers and OrdinePacchetti puts these in merge order on a circle of numbers.
 */
#include "exchange/Cartelle.h"

#include "app/Settings.h"
#include "documents/Scambio.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace exchange {

namespace {

// Length of the number circle: 8999 + 1 falls on 0 modulo this value, and both ordering functions
// must use the same length.
constexpr int Giro = 9000;

QString ConSeparatore(const QString &cartella)
{
    // Empty stays empty, so an unset folder does not turn into "/"; a closing slash of either kind
    // is kept.
    if (cartella.isEmpty() || cartella.endsWith(QLatin1Char('/')) || cartella.endsWith(QLatin1Char('\\')))
        return cartella;
    return cartella + QLatin1Char('/');
}

} // namespace

QString CartellaUpload()
{
    return ConSeparatore(app::SettingYes(QStringLiteral("MODEMGESTIONEREMOTA"))
                             ? app::Setting(QStringLiteral("GRUPPOUPLOAD"))
                             : app::Setting(QStringLiteral("MODEMUPLOAD")));
}

QString CartellaDownload()
{
    return ConSeparatore(documents::CartellaDownload());
}

QString CartellaFatture(const QString &cartella)
{
    // The inner call separates folder and name, the outer one closes the result: "C:/dati" gives
    // "C:/dati/Fatture/".
    return ConSeparatore(ConSeparatore(cartella) + QStringLiteral("Fatture"));
}

QString CartellaStorico(const QString &cartella)
{
    return ConSeparatore(ConSeparatore(cartella) + QStringLiteral("Storico"));
}

QStringList FileCartella(const QString &cartella, const QString &maschera)
{
    const QRegularExpression forma(QRegularExpression::wildcardToRegularExpression(
                                       maschera, QRegularExpression::UnanchoredWildcardConversion),
                                   QRegularExpression::CaseInsensitiveOption);
    // Anchoring makes the mask cover the whole name, so "TxArt*.db" does not match
    // "TxArt5.db.tmp". The options must be handed on, or the match would become case-sensitive.
    const QRegularExpression intera(QRegularExpression::anchoredPattern(forma.pattern()),
                                    forma.patternOptions());
    QStringList trovati;
    // A folder not set is not the working directory.
    if (cartella.trimmed().isEmpty()) return trovati;
    for (const QString &nome : QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (intera.match(nome).hasMatch()) trovati << nome;
    return trovati;
}

bool PacchettoSuccessivo(int primo, int secondo)
{
    // The second "+ Giro" is needed because % keeps the sign in C++: from 8999 to 2 the remainder
    // is -8997, which becomes 3, so 2 is later. Equal numbers give 0 and are not later.
    const int avanti = ((secondo - primo) % Giro + Giro) % Giro;
    return avanti >= 1 && avanti <= Giro / 2 - 1;
}

QList<int> OrdinePacchetti(QList<int> numeri)
{
    std::sort(numeri.begin(), numeri.end());
    // Different names can carry one number, such as "TxArt5.db" and "TxArt05.db"; unique() needs
    // the sorted order to drop the repeats.
    numeri.erase(std::unique(numeri.begin(), numeri.end()), numeri.end());
    if (numeri.size() < 2) return numeri;
    // The earliest is the one that follows the widest gap on the circle of numbers.
    int inizio = 0;
    // Starts with the gap across the wrap. For 1, 2, 8998, 8999 it is 2, the gap before 8998 is
    // 8996, and the rotation gives 8998, 8999, 1, 2.
    int gapMassimo = numeri.first() + Giro - numeri.last();
    for (int i = 1; i < numeri.size(); ++i) {
        const int gap = numeri.at(i) - numeri.at(i - 1);
        if (gap > gapMassimo) {
            gapMassimo = gap;
            inizio = i;
        }
    }
    std::rotate(numeri.begin(), numeri.begin() + inizio, numeri.end());
    return numeri;
}

int NumeroPacchetto(const QString &nomeFile, const QString &prefisso)
{
    if (!nomeFile.startsWith(prefisso, Qt::CaseInsensitive)) return -1;
    const QString resto = nomeFile.mid(prefisso.size());
    const int punto = resto.indexOf(QLatin1Char('.'));
    const QString cifre = punto < 0 ? resto : resto.left(punto);
    // Nine digits at most always fit an int, so toInt() cannot overflow.
    if (cifre.isEmpty() || cifre.size() > 9) return -1;
    // Only ASCII digits: Qt counts the digits of every script as digits, and toInt() reads none
    // of them, so "TxArt١٢.db" would become packet 0.
    for (const QChar c : cifre)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    return cifre.toInt();
}

QList<int> PacchettiInAttesa(const QString &cartella)
{
    QList<int> numeri;
    for (const QString &nome : FileCartella(cartella, QStringLiteral("TxArt*.db"))) {
        const int numero = NumeroPacchetto(nome, QStringLiteral("TxArt"));
        if (numero >= 0) numeri << numero;
    }
    // The names arrive in text order, where "TxArt10.db" precedes "TxArt9.db", so the numbers are
    // ordered again here.
    return OrdinePacchetti(numeri);
}

} // namespace exchange
