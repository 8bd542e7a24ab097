#pragma once

#include "masterdata/RepCodici.h"

#include <QDate>
#include <QString>

namespace db {
class Database;
class Query;
} // namespace db

namespace warehouse {

// The code a price list prints for an article: the internal code, or the article's code of the
// kind shown ("<Standard>", "EAN", "Gruppo", "PLU") when it has one.
QString CodiceStampato(db::Database &main, int codArt, const QString &idArt, const QString &tipo);

// The kind of code the selection dialog shows; empty for the internal code.
QString TipoCodiceScelto();

// An article's price in a sales list at a date: VAT included or not as the workstation shows
// sales prices, rounded to four decimals; 0 when the list has no price for it.
double PrezzoListino(db::Database &main, int codArt, int listino, const QDate &data);

// The same price in the second currency of the company.
double PrezzoSecondaDivisa(double prezzo);

} // namespace warehouse

// "Articoli Magazzino" (79): the articles the selection dialog chose, with stock, packages and
// the price of the chosen list; grouped by department when ordered by department.
class TRepLis : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepLis(QObject *owner);
    ~TRepLis() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// Registers the price-list reports with the print manager.
void RegisterListiniReports();
} // namespace warehouse
