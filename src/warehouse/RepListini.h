#pragma once

#include "masterdata/RepCodici.h"

#include <QDate>
#include <QString>

#include <memory>

namespace db {
class Database;
class Query;
} // namespace db

namespace rep {
class Band;
struct PrintContext;
class TableSource;
} // namespace rep

class TSListini;

namespace warehouse {

// The article-selection dialog the price lists print; db::Error when it is not open.
TSListini &Selezione();
// The article query of the dialog: its four lines and their values, on the company database.
db::Query *QueryArticoli(TSListini &selezione);
// The dialog orders by department (the lists then group by it).
bool OrdinePerReparto(const TSListini &selezione);
// Counts the article rows printed on the report (from 0 at its first detail) and, when the rows
// alternate, shades every other one silver.
void ColoraRiga(rep::Band &detail, const rep::PrintContext &context, int &stampate, bool righeAlterne);
// A yes/no column of the workstation profile.
bool Preferito(const QString &name);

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

// The calculated fields of an article in the stock lists: GIACENZA, CARTONI (whole packs),
// CASSETTA (sub-packs of the rest), DESCRIZIONE, ANAGRAFICO (the code of the kind chosen), PREZZO
// in `listino` today and PREZZO2 in the second currency, INARRIVO (on order, when asked).
void ArticoloMagazzino(db::Query &query, int listino, const QString &tipoCodice, bool inArrivo);

} // namespace warehouse

// "Articoli Magazzino" (79): the articles the selection dialog chose, with stock, packages and
// the price of the chosen list; grouped by department when ordered by department.
class TRepLis : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepLis(QObject *owner);
    ~TRepLis() override;

    db::Query *Query1 = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_lotti; // the stock by batch of the article printed
};

namespace warehouse {

// A purchase row's net cost: two discounts, the money discount, the free goods spread over the
// minimum order quantity, then the expenses percent.
struct RigaAcquisto {
    double prezzo = 0, sconto1 = 0, sconto2 = 0, scontoSoldi = 0, lottoMin = 0, omaggio = 0, spese = 0;
};
double NettoAcquisto(const RigaAcquisto &riga);

// A sales row's net price: two discounts; the money discount only when the paid and the free
// pieces make a group, which carries it once.
struct RigaVendita {
    double prezzo = 0, sconto1 = 0, sconto2 = 0, valore = 0, nxm = 0, omaggio = 0;
};
double NettoVendita(const RigaVendita &riga);

} // namespace warehouse

// "Listino Articoli" (48): the articles the selection dialog chose, each with its purchase rows
// (net cost) and its sales rows (net price, mark-up on the last cost), landscape.
class TRepList : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepList(QObject *owner);
    ~TRepList() override;

    db::Query *Query1 = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_acquisti;
    std::unique_ptr<rep::TableSource> m_vendite;
};

// "Giacenze Magazzino" (93): the articles the selection dialog chose with their prices in two
// lists ("Vendita Doppio") and, when asked, the difference between them.
class TRepVLis : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepVLis(QObject *owner);
    ~TRepVLis() override;

    db::Query *Query1 = nullptr;
};

namespace warehouse {
// Registers the price-list reports with the print manager.
void RegisterListiniReports();
} // namespace warehouse
