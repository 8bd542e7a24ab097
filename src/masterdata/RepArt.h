#pragma once

#include "masterdata/RepCodici.h"

#include <QDate>

namespace db {
class Query;
} // namespace db

namespace masterdata {

// "Elenco Articoli": the articles of the article form (14), the articles the picker shows (15),
// or the articles changed since a date (52).
class TRepArt : public TRepElenco {
    Q_OBJECT
public:
    enum class Elenco { Anagrafica = 14, Ricerca = 15, Variazioni = 52 };
    TRepArt(QObject *owner, Elenco elenco, const QDate &inizio = {});
    ~TRepArt() override;

    // The report's own query (15 and 52; 14 prints the form's table).
    db::Query *Query1 = nullptr;

private:
    void CodiceFornitore(double left, double width);
};

// "Elenco Prodotti" (65): the catalogue rows the picker shows, landscape.
class TRepProd : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepProd(QObject *owner);
    ~TRepProd() override;
};

// Registers 14, 15, 52 and 65 with the print manager's report codes.
void RegisterArticleReports();

} // namespace masterdata
