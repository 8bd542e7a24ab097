#pragma once

#include <QString>

#include <optional>

// Serial Shipping Container Codes of the pallets of a registered document: built from the
// company's GS1 prefix (PUNTATORI.Indicod), the document key (FATTURE.Serieprima) and the pallet
// number (DETTAGLI.SSCC), and read back from a scanned code.
namespace warehouse::sscc {

// The largest document key that fits the seven key positions.
constexpr int ChiaveMassima = 9999999;

// The message for a document whose key does not fit.
QString MessaggioChiaveOltre();

// The largest pallet number that fits the code's two pallet positions.
constexpr int PalletMassimo = 99;

// The message for a pallet whose number does not fit.
QString MessaggioPalletOltre(int pallet);

// The company prefix as the code carries it: its first 7 characters, "0"s up to 7.
QString Prefisso(const QString &indicod);

// The GS1 modulo-10 check digit of a string of digits (weights 3, 1, 3, ... from the right of
// the data); a character that is not a digit counts 0.
int CifraControllo(const QString &dati);

// The code of pallet `pallet` of document `serieprima`: "1" + prefix + key on 7 + pallet on 2
// + check digit. Empty when the key is above ChiaveMassima or negative, or the pallet above
// PalletMassimo.
QString Costruisci(const QString &indicod, int serieprima, int pallet);

// Barcode data ("00" + code) and human-readable text ("(00)" + code).
inline QString Ean(const QString &codice)
{
    return QStringLiteral("00") + codice;
}
inline QString Ucc(const QString &codice)
{
    return QStringLiteral("(00)") + codice;
}

// A typed or scanned code read back. The check digit is not verified, and a code of 17
// characters (without it) is accepted.
struct Lettura {
    QString errore;     // the message when the code is refused
    QString nrId;       // characters 16-17
    int serieprima = 0; // characters 9-15, 0 when not a number
    int pallet = 0;     // nrId as a number, 0 when not a number
    bool Valida() const { return errore.isEmpty(); }
};
Lettura Leggi(const QString &codice, const QString &indicod);

// The packages of a batch row: the quantity over the article's package content, rounded halves to
// even; none when the content is 0.
std::optional<qint64> Colli(double quantita, double confezione);

} // namespace warehouse::sscc
