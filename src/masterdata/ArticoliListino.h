#pragma once

#include <QString>

class QWidget;

namespace masterdata {

// What the article form and the bill-of-materials form hand to the sale price-list update of
// one article.
struct RichiestaListino {
    int codArt = 0;
    int codAlt = 0; // the code row the cost refers to; 0: the article's first code row
    QString idArt, descrizione;
    double quantita = 1;
    double ultimoCosto = 0;
    double valore = 0;
    double percSpese = 0;  // 0: the article's own
    QString divisa;        // empty: the company currency
    QString formatoPrezzo; // empty: the session's display format
    QString etichettaCosto = QStringLiteral("Ultimo Costo");
    bool nascondiUltimo = false; // hides "Ultimo Acquisto" and its value
    bool bloccaPrezzi = false;   // an accepted update locks the article's sale prices
};

// The sale price-list update of one article, shown modally in a transaction of its own on the
// main connection (what was pending there is rolled back first): committed when accepted,
// rolled back otherwise or on failure ("Errore durante la registrazione. Operazione
// Annullata"); a new transaction is open afterwards. Returns whether it was accepted.
bool ImpostaListinoVendita(QWidget *owner, const RichiestaListino &richiesta);

// VAT rate in percent of an article: its department's, else the workstation's standard code's.
int AliquotaArticolo(int codArt);

} // namespace masterdata
