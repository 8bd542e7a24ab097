#pragma once

#include "platform/core/Money.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

namespace db {
class Database;
class Query;
class Table;
class Dataset;
} // namespace db

namespace masterdata {

// Net unit price of a gross price P with two percentage discounts and a multi-buy offer
// (Nxm pieces, QntOmaggio of them free, ValoreIE off). D is P less both discounts.
// Rule A spreads the offer over all the pieces taken: (Nxm x D - ValoreIE) / (Nxm + QntOmaggio).
// Rule B takes the free pieces off the paid ones: (D x (Nxm - QntOmaggio) - ValoreIE) / Nxm.
// Both give D - ValoreIE for one piece without free ones.
struct Offerta {
    double sconto1 = 0;
    double sconto2 = 0;
    double nxm = 1;
    double omaggio = 0;
    double valore = 0;
};
double NettoRegolaA(double prezzo, const Offerta &offerta);
double NettoRegolaB(double prezzo, const Offerta &offerta);

// What the caller of the sale price-list update sets before Prepara.
struct AggiornaIngressi {
    int codArt = 0;
    int codAlt = 0;              // supplier-code row the cost refers to; appended rows get it
    int aliquotaIva = 0;         // VAT rate in percent
    Money ultimoCosto;           // previous unit cost, 0 = unknown
    Money valoreAcquisto;        // value of quantitaAcquisto units at the new cost
    double quantitaAcquisto = 1; // not 0
    Money percSpese;             // accessory costs in percent; 0 takes the article's Spese
    QString divisa;              // currency of the costs and of every price proposed
};

// The sale price-list update of one article: proposes new prices for every sale price-list row
// of the article from the change of its cost, lets the proposals be corrected (VAT-excluded,
// VAT-included, mark-up) and writes them back to LISTCLI. The proposals live in the local table
// Listino (Table1); the rows come from Query1 on the main connection.
//
// The caller owns the transaction of the main connection: Prepara only reads, EseguiVariazione
// writes inside it (or in one of its own, committed, when the caller has none). Errors propagate
// as db::Error.
class AggiornaListino : public QObject {
    Q_OBJECT
public:
    explicit AggiornaListino(QObject *parent = nullptr);
    ~AggiornaListino() override;

    AggiornaIngressi ingressi;

    // Limits the proposed rows to the article (and, with advanced price lists, to its
    // supplier-code row), with bound values. Callers run it after setting the inputs.
    void FiltraArticolo();
    void Prepara();
    void EseguiVariazione();
    void Ricalcola();
    void ControllaAffiliati();
    // "Elimina": a row read from LISTCLI is marked deleted (hidden, deleted by
    // EseguiVariazione); a row added here is dropped.
    void Elimina();
    // Delete in "Promozione": the row becomes a normal row.
    void TogliPromozione();

    db::Query &Query1() const { return *m_query1; }
    db::Query &Query3() const { return *m_query3; } // promotions still running after today
    db::Table &Table1() const { return *m_table1; }

    // After Prepara: the article's note (shown by "Annotazioni") and the costs used.
    const QString &Nota() const { return m_nota; }
    Money CostoRiferimento() const { return m_costoRiferimento; }
    double CostoNuovo() const { return m_costoNuovo; }
    Money PrezzoAffiliato() const { return m_prezzoAffiliato; }
    Money PrezzoAffiliatoPromo() const { return m_prezzoAffiliatoPromo; }
    bool CalcoliAttivi() const { return m_calcoliAttivi; }

private:
    void DeclareFields();
    void DeclareHandlers();
    void NuovaRiga(db::Dataset &ds);
    void PropostoChange();
    void Proposto2Change();
    void NRicChange();
    void ListinoChange();
    // After a change of Proposto or Proposto2: mark-up over the cost from the net price.
    void DopoProposto(double netto);
    void PassoAffiliato(double netto);
    void SolaLettura(bool on);
    // Refuses the write of a price-list row whose prices are no longer those read.
    void ControllaPrezziLetti(db::Database &main, int catalogo) const;
    // Proposto2 is read-only while the current row is tied to a supplier code.
    void ProteggiRiga();
    void CalcFields(db::Dataset &ds);
    QString Affiliato(int listino) const;
    Offerta OffertaCorrente() const;
    // Runs `work` with the change handlers silenced, and turns them on again afterwards.
    template <class Work> void Silenziato(Work work);

    db::Query *m_query1 = nullptr;
    db::Query *m_query3 = nullptr;
    db::Table *m_table1 = nullptr;
    QString m_nota;
    // The prices of each price-list row (by Catalogo) as the proposals read them: a row another
    // workstation changed since is not written over.
    QHash<int, std::pair<QVariant, QVariant>> m_prezziLetti;
    Money m_costoRiferimento;
    double m_costoNuovo = 0;
    Money m_prezzoAffiliato;
    Money m_prezzoAffiliatoPromo;
    bool m_calcoliAttivi = false;
    bool m_riempimento = false;
};

} // namespace masterdata
