#pragma once

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

class QPixmap;

namespace db {
class Dataset;
class Field;
} // namespace db

namespace orders {

// The small pictures the document search draws into its icon columns.
enum class Icona {
    Posta = 0,   // a mailbox with letters: goods in stock for a commitment line
    BustaChiusa, // a closed envelope: forwarded
    Riproposto,  // a red circular arrow with an exclamation mark
    BustaAperta, // an open envelope: confirmed
    Annullato,   // a red cross with an exclamation mark: cancelled or unavailable
    Appunti,     // a notepad: the line has a note
    Moneta,      // a gold coin: credit to settle
    Cestino,     // a waste bin: withdrawn code
    Mondo,       // a globe: web-shop order
    // The requirement list's marks.
    Disponibile, // a green tick: nothing to order, or ordered from the list
    Sottoscorta, // a downward arrow: below the reorder level
    InRitardo    // a clock: late, unavailable or cancelled supplier orders
};

// The models the icons depend on (PUNTATORI.ModelloImp, ModelloOrd).
struct ModelliOrdine {
    QString impegno, ordine;
};

// The icons of a list cell (column 0 or 1), in drawing order (each over the previous one).
QList<Icona> IconeDocumento(int colonna, const ModelliOrdine &modelli, const QString &documento,
                            const QString &inoltrato, const QString &internet, double saldo);
// The icons of a line cell (column 0, 1 or 2) of a document; `impegno` when it is a commitment.
QList<Icona> IconeRiga(int colonna, bool impegno, double giacenza, int codiceArticolo,
                       const QString &disponibile, const QString &note, const QString &eliminato);

// The icons as the text of a calculated field ("0", "16"...), and back.
QString CodiceIcone(const QList<Icona> &icone);

// The calculated field of an icon column: its cell is as wide as one icon, not as its codes.
db::Field &CampoIcone(db::Dataset &dataset, const QString &nome);

// The 16 x 16 picture of an icon, drawn once.
const QPixmap &Immagine(Icona icona);

// Paints the icons named by a cell's text, centred, each over the previous one.
class DelegatoIcone : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace orders
