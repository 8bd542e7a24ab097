#pragma once

#include "platform/io/FixedWidth.h"
#include "pos/FileArticoli.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantHash>

#include <functional>
#include <optional>

class QWidget;
class TDati;

namespace db {
class Database;
}

// "&Trasmetti": the queued changes of one kind written into the file of the workstation's till
// or scale driver, marked as sent, and the driver program started.
namespace pos {

// A sent batch: the rows of one kind sent at the same date and time.
struct Lotto {
    QDateTime data;
    QString ora;
};

// The rows of kind "EAN" or "PLU" in code order: the waiting ones, or those of a sent batch.
// Rows without an article are left out; the look-ups the layouts need are made.
QList<RigaVariazione> RigheDaTrasmettere(db::Database &main, const QString &tipo,
                                         const std::optional<Lotto> &lotto = {});

// The workstation's device settings a transmission reads (Preferiti, PUNTATORI, DIVISE).
struct ImpostazioniDispositivo {
    QString modello;         // ModelloCassa or ModelloBilancia
    QString file;            // PosInput or BilInput
    QString programma;       // PosTxDati or BilTxDati
    QString parametri;       // PosParamTx or BilParamTx
    bool batch = false;      // PosBatch
    int casse = 0;           // PosNrCasse
    int dalla = 1, alla = 1; // the till range of the form
    OpzioniFile opzioni;
    QDate oggi = QDate::currentDate();
    QString dataBreve; // today as dd/MM/yyyy
};
// Reads them for the tills (bilance false) or the scales.
ImpostazioniDispositivo LeggiImpostazioni(TDati &dati, bool bilance);

// The files of the model and the driver's parameter line. `nomeFile` is the local path of the
// settings' file name. An unknown model gives no files; a value too wide or a scale PLU file
// name without "ARTI" throws db::Error.
struct FileDispositivo {
    QList<io::OutputFile> files;
    // A table the driver keeps ("NCR Unigalaxy"): its path and its new rows.
    QString tabella;
    QList<QVariantHash> righeTabella;
    QString parametri;
    bool haScrittore = false;
};
FileDispositivo PreparaFile(const ImpostazioniDispositivo &impostazioni, bool bilance,
                            const QList<RigaVariazione> &righe);

// The driver command line: the program quoted, then the parameters.
QString RigaProgramma(const QString &programma, const QString &parametri);

// Runs after the device files are written, before the rows written are marked: tests let
// another workstation queue or send changes there.
inline std::function<void()> DopoFileTrasmissione;

// The whole step: files written together under temporary names, the rows written marked sent
// unless re-sending, then the driver program shown running in "Trasmissione Manutenzione".
// Returns false when the model has no writer. A file that cannot be written throws before
// anything is marked or started; a row another workstation sent meanwhile throws db::ItemTaken
// naming its code, with nothing marked or started.
bool Trasmetti(TDati &dati, QWidget *owner, bool bilance, int dalla, int alla,
               const std::optional<Lotto> &lotto);

} // namespace pos
