#pragma once

#include "platform/io/FixedWidth.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace db {
class Database;
class Dataset;
class Query;
} // namespace db

// The sales register written into the import files of the outside accounting programs: one
// document (customer invoice or credit note) after the other, each file a set of fixed-width
// records in the Windows code page ended by CR LF.
namespace bookkeeping {

enum class FormatoEsportazione { Sispac, Global, TeamSystem };

// The format named by PUNTATORI.EsportaTipo, exactly "Sispac", "Global" or "TeamSystem".
std::optional<FormatoEsportazione> FormatoDaTipo(const QString &esportaTipo);

// The documents of a period by registration date (parameters Inizio and fine), amounts in the
// company currency with the sign of the sales register, partner data from CLIENTI.
QStringList SqlDocumentiEsportati();
// The stored tax lines of one document (parameter Rif, its SERIEPRIMA), not converted.
QStringList SqlRigheIva();

struct RigaIvaEsportata {
    double imponibile = 0;
    double imposta = 0;
    QString contabile; // the VAT code of the outside program
    double aliquota = 0;
};

struct DocumentoEsportato {
    QDate dataDoc;
    qint64 numDoc = 0;
    QString tipoDoc;
    QString serie;
    int serieprima = 0;
    double imponibile = 0, imposta = 0, esenti = 0, totale = 0;
    int codCli = 0;
    QString idCli, nominativo, aggiuntiva, codFisc, partIva, indirizzo, cap, citta, prov;
    QList<RigaIvaEsportata> righe;
    bool conScadenze = false; // a due date carries its SERIEPRIMA

    bool Fattura() const { return tipoDoc == QLatin1String("Fattura"); }
};

// The current row of a query with the columns of SqlDocumentiEsportati (tax lines and due
// dates are read apart).
DocumentoEsportato DocumentoCorrente(const db::Dataset &documenti);
// The tax lines of a document through a query with SqlRigheIva.
QList<RigaIvaEsportata> RigheIva(db::Query &righeIva, int serieprima);
// Whether a due date carries the document's SERIEPRIMA: one keyed look-up.
bool ConScadenze(db::Database &database, int serieprima);

// An export refused before any file is written; Message() is the user's text.
class EsportazioneRifiutata : public std::runtime_error {
public:
    explicit EsportazioneRifiutata(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// |amount| x 100 rounded to a whole number, halves away from zero.
qint64 Centesimi(double amount);

// Collects the records of one run. Every record is built and checked as its document is
// added; nothing reaches the disk before Scrivi().
class EsportaRegistro {
public:
    EsportaRegistro(FormatoEsportazione formato, const QString &esportaPath);

    // The records of the next document. A code or a number wider than its field refuses the
    // whole export (EsportazioneRifiutata) naming the field and the document; a name, an address
    // or a city is cut to its field.
    void Aggiungi(const DocumentoEsportato &documento);
    int Documenti() const { return m_documenti; }

    // The files of the format: the name appended to the export path as it is, with the
    // records so far.
    QList<io::OutputFile> File() const;
    // Writes them all or none (io::WriteError).
    void Scrivi() const;

private:
    void Accoda(QByteArray &file, const io::FixedRecord &record, const DocumentoEsportato &documento) const;
    void AggiungiSispac(const DocumentoEsportato &documento);
    void AggiungiGlobal(const DocumentoEsportato &documento);
    void AggiungiTeamSystem(const DocumentoEsportato &documento);

    FormatoEsportazione m_formato;
    QString m_path;
    int m_documenti = 0;
    QByteArray m_movim, m_ivamov, m_clisisp, m_traf;
};

} // namespace bookkeeping
