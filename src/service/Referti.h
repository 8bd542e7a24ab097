#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

class TDati;

// The warranty-claim files of the cards a centre repaired: a fixed-width text file for one
// manufacturer, rows of a dBase table the other supplies.
namespace service {

// A card to claim: its columns (as the card search reads them), its customer and its parts
// (fitted and on order), all by upper-case column name.
struct SchedaReferto {
    QVariantMap scheda;
    QVariantMap cliente;
    QList<QVariantMap> parti;
};

// The customer and the parts of a card, read from the company.
SchedaReferto LeggiReferto(TDati &dati, const QVariantMap &riga);

// The text file: per card a record "1" and one record "2" per part, 512 characters and CR LF,
// in Windows-1252; amounts in the company currency `divisa`. A value wider than its field
// refuses the whole file with db::Error naming the card and the field.
QByteArray TracciatoSony(TDati &dati, const QList<SchedaReferto> &schede, const QString &codiceLab,
                         const QString &divisa);

// The dBase table at `path` emptied and filled with one row per card; it must have the columns
// the manufacturer defines and enough "Ric"/"QRic" pairs for each card's parts. The new table
// replaces the old only when complete. Throws db::Error.
void TracciatoKenwood(const QString &path, const QList<SchedaReferto> &schede, const QString &codiceLab);

} // namespace service
