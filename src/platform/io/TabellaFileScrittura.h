#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace io {

// The kinds of column a table file exchanged between installations holds. Dates travel as ISO
// text ("2024-03-01"), numbers as double-precision values, memos as text in the row itself.
enum class TipoCampo { Intero, Numero, Data, Testo, Memo };

struct CampoTabella {
    QString nome;
    TipoCampo tipo = TipoCampo::Testo;
};

// Writes a one-table SQLite file that io::LeggiTabellaFile reads back: the table `tabella` with
// the columns in order and the rows (each a value per column; a null value stays null). The file
// is written under a temporary name in the same folder and then renamed over `percorso`, so a
// reader never meets half a file and a failure leaves an earlier file of that name untouched.
// Throws std::runtime_error naming the file.
void ScriviTabellaFile(const QString &percorso, const QString &tabella, const QList<CampoTabella> &campi,
                       const QList<QVariantList> &righe);

} // namespace io
