#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TDati;

// The loading list of one or more documents: the rows the callers prepared in the local
// Bordero, with the cartons and loose pieces of each quantity, the stock, the quantity committed
// to customers and the article's EAN codes; and the list as plain text for the raw printer.
namespace warehouse {

struct RigaCarico {
    int codArt = 0;
    QString idArt, descrizione, descrizione2, idMis, idImb, posizione;
    int formato = 0;
    double ordinato = 0, confezione = 0, unitario = 0;
    double giacenza = 0, impegnato = 0;
    QStringList ean;
};

// The whole packs in a quantity ("####"), empty when none; a pack of 0 counts as 1.
QString CartoniCarico(double ordinato, double confezione);
// The pieces left over ("######.##"), empty when none.
QString PezziCarico(double ordinato, double confezione);

// The Bordero rows in `ordine` ("order by ..." of Bordero's columns, chosen by the caller),
// each with its stock (in the reference deposit when the settings keep stock by unit), the
// quantity committed and its EAN codes.
QList<RigaCarico> LeggiBordero(TDati &dati, const QString &ordine);

// The head of the raw list: the description, the notes (the documents listed) and, from a
// document search, the delivery city, the place and the delivery address.
struct TestataCarico {
    QString descrizione = QStringLiteral("Lista di Carico Magazzino");
    QString note, consegna, localita, indirizzo;
};

// The raw list: 132 columns, or the narrow one (`ridotta`) without packaging, committed quantity
// and price; lines end in CR LF, pages (48 body lines) part with a form feed; Windows code page.
QByteArray TestoListaCarico(const QList<RigaCarico> &righe, const TestataCarico &testata, bool ridotta);

} // namespace warehouse
