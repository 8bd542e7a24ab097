#pragma once

#include <QFile>
#include <QString>

#include <cstdint>

namespace outside {

// A product line of a METEL price list, cut by the columns of its version.
struct RigaMetel {
    QString codice; // the product code
    QString chiave; // the product key (version 2: maker and code; version 1: the code)
    QString ean;    // empty when the file holds thirteen zeros
    QString descrizione;
    int quantita = 0; // 0 when the columns are blank
    // Prices in ten-thousandths, after the divisor: p (purchase) and q (public).
    std::int64_t acquisto = 0;
    std::int64_t pubblico = 0;
};

// Reads a METEL list of version 1 or 2: Windows-1252 text, lines ended by CR LF or LF, of any
// length; text columns trimmed on the right; empty lines skipped. Failures throw db::Error with
// an Italian message (a price, quantity or divisor that does not read names its field and line).
class LettoreMetel {
public:
    LettoreMetel(const QString &percorso, int versione);

    // The header's check: false when line 1 does not begin as the version's header does.
    bool TestataValida() const { return m_testataValida; }
    // The manufacturer identifier of the header, trimmed.
    const QString &Identificativo() const { return m_identificativo; }
    // The number of products guessed from the file size and the lengths of the first two
    // lines, for the progress gauge.
    int Stima() const { return m_stima; }

    // The next product line; false at the end of the file.
    bool Avanti(RigaMetel &riga);
    // The 1-based number of the line last read.
    int Linea() const { return m_linea; }

    // Cuts one product line (columns counted from 1); `linea` names it in messages.
    static RigaMetel Taglia(const QString &testo, int versione, int linea);

private:
    bool LeggiLinea(QString &testo);

    QFile m_file;
    int m_versione;
    int m_linea = 0;
    int m_stima = 0;
    bool m_testataValida = false;
    QString m_identificativo;
};

} // namespace outside
