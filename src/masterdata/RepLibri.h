#pragma once

#include "masterdata/RepCodici.h"

#include <memory>

namespace db {
class Query;
}
namespace rep {
class TableSource;
}

namespace masterdata {

// 153 "Elenco Istituti Scolastici": the schools of the open schools editor.
class TRepIst : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepIst(QObject *owner);
};

// 154 "Elenco Case Editrici": the publishers of the open publishers editor, with distributor.
class TRepEdi : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepEdi(QObject *owner);
};

// 113 "Libri di testo adottati": the book list of the open class form, with prices and their
// total.
class TRepCla : public TRepElenco {
    Q_OBJECT
public:
    explicit TRepCla(QObject *owner);
    rep::Label *Istituto = nullptr;
    rep::Label *Classe = nullptr;
    rep::Label *Totale = nullptr;
};

// 116 "Riepilogo Libri Adottati": per publisher (the one chosen in the report-parameter dialog,
// or every publisher with a code), each adopted book with code and stock, the schools that
// adopt it and its purchases and sales by year.
class TRepAdo : public TRepElenco {
    Q_OBJECT
public:
    TRepAdo(QObject *owner, db::Query *libri, const QString &codEdi, const QString &editore);
    ~TRepAdo() override;

    db::Query *Query1 = nullptr;

private:
    std::unique_ptr<rep::TableSource> m_istituti;
    std::unique_ptr<rep::TableSource> m_anni;
};

// Registers 113, 116, 137 (the customer list over the class form's pupils), 153 and 154.
void RegisterBookReports();

} // namespace masterdata
