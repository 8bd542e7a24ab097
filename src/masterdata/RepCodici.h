#pragma once

#include "printing/ReportForm.h"

#include <QString>

namespace db {
class Dataset;
class Table;
} // namespace db

namespace rep {
class DatasetSource;
class Label;
} // namespace rep

namespace masterdata {

// A printed list of a code table, created by the print manager for its code: page header with
// the print manager's header text (TestaPagina), the company heading PUNTATORI.USER_LOGO and the
// title; column captions; one line per row of the table in its current order; page footer with
// the print manager's footer text (PiediPagina) and the page number. The table's current record
// is the same after the run.
class TRepElenco : public printing::ReportForm {
    Q_OBJECT
public:
    ~TRepElenco() override;

    // The page header and footer texts of the report context (the print manager's TestoTestata
    // and TestoCoda); the registered opener copies them.
    void CopiaTesti(const QString &testoTestata, const QString &testoCoda);

    rep::Label *TestaPagina = nullptr;
    rep::Label *PiediPagina = nullptr;
    rep::Label *Logo = nullptr;
    rep::Label *Titolo = nullptr;

protected:
    struct Column {
        QString caption;
        QString field; // empty: a caption without a value (a group's heading column)
        double width;  // mm
        bool right = false;
    };

    // `colourLogo`: the heading takes the colour PUNTATORI.ColoreLogo.
    TRepElenco(QObject *owner, const QString &title, db::Dataset &rows, bool colourLogo,
               bool landscape = false);
    // Captions in the column header and the fields on the detail line, left to right.
    void SetColumns(const QList<Column> &columns);
    // The left edge of the n-th column set by SetColumns (mm).
    double ColumnLeft(int index) const;
    // The day printed in the page footer, before the page number.
    void DataInPiede();

    std::unique_ptr<rep::DatasetSource> m_rows;

private:
    QList<double> m_lefts;
};

// The editor's table a list prints; throws db::Error naming the editor when it is not open.
db::Dataset &TabellaEditor(db::Dataset *table, const QString &editor);

class TRepPag : public TRepElenco { // 1 "Elenco Condizioni di Pagamento"
    Q_OBJECT
public:
    explicit TRepPag(QObject *owner);
};

class TRepIva : public TRepElenco { // 2 "Elenco Codici Iva"
    Q_OBJECT
public:
    explicit TRepIva(QObject *owner);
};

class TRepMis : public TRepElenco { // 3 "Elenco Unità di Misura"
    Q_OBJECT
public:
    explicit TRepMis(QObject *owner);
};

class TRepImb : public TRepElenco { // 4 "Elenco Codici Imballo"
    Q_OBJECT
public:
    explicit TRepImb(QObject *owner);
};

class TRepPos : public TRepElenco { // 5 "Elenco Gruppi e Associazioni"
    Q_OBJECT
public:
    explicit TRepPos(QObject *owner);
};

class TRepDep : public TRepElenco { // 6 "Elenco Sedi Azienda"
    Q_OBJECT
public:
    explicit TRepDep(QObject *owner);
};

// 7 "Elenco Categorie Merceologiche": the only list with a table of its own (REPARTI, with the
// VAT description and the four sub-accounts looked up in the data module's lists).
class TRepCat : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepCat(QObject *owner);
    ~TRepCat() override;

    db::Table *Reparti = nullptr;
};

class TRepMag : public TRepElenco { // 8 "Elenco Causali Magazzino"
    Q_OBJECT
public:
    explicit TRepMag(QObject *owner);
};

class TRepMas : public TRepElenco { // 9 "Elenco Mastri", grouped by type
    Q_OBJECT
public:
    explicit TRepMas(QObject *owner);
};

class TRepSub : public TRepElenco { // 10 "Piano dei Conti", grouped by ledger group
    Q_OBJECT
public:
    explicit TRepSub(QObject *owner);
};

class TRepRae : public TRepElenco { // 160 "Eco Contributi RAEE"
    Q_OBJECT
public:
    explicit TRepRae(QObject *owner);
};

// The report codes of the code-table lists (1 to 10 and 160).
QList<int> CodiciElenchi();
// Registers the lists with the print manager's report codes.
void RegisterCodeTableReports();

} // namespace masterdata
