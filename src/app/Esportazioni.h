#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace app {

// One row of an exported article list: the article's code as text, its description, a quantity.
struct RigaListaArticoli {
    QString idArt, descrizione;
    double quantita = 0;
};

// The files that the document search, the label list and the sales selection write for the shop
// network and for outside parties. The exchange and outside folders set these in their
// Register...Forms(); while one is empty its caller keeps its command disabled, or skips the
// file where writing it is a follow-up of another action.
struct Esportazioni {
    // "Esporta Anagrafica" of the label list: the articles (Cod_Art) of the list.
    static inline std::function<void(QWidget *owner, const QList<int> &articoli)> EsportaAnagrafica;
    // After an order is forwarded: the order file of its partner. `soggetto` is the search's subject
    // kind ("Clienti" or "Fornitori"), `serieprima` the order (FATTURE.Serieprima). False when the
    // file was refused or failed (the user was told): the order's state is then left as it was.
    static inline std::function<bool(QWidget *owner, const QString &soggetto, int serieprima)>
        CreaOrdineSuFile;
    // "Esporta Documento" of the document search: the document package or the outside file.
    static inline std::function<void(QWidget *owner, const QString &soggetto, int serieprima)>
        EsportaDocumento;
    // "Esporta" of the sales selection: the article list that a document reads back as lines.
    static inline std::function<void(QWidget *owner, const QList<RigaListaArticoli> &righe)>
        EsportaListaArticoli;
};

} // namespace app
