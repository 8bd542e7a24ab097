#pragma once

#include "masterdata/RepCodici.h"

#include <functional>

namespace db {
class Query;
}

// The report forms of the two sales composites: code 95 (the period sales selection) and the
// four forms it shares with code 90 (the till posting). The shared forms read the local cassa
// and plu and two figures of their source form.
namespace pos {

// What the shared forms read of their source form.
struct FonteVenduto {
    double totaleImponibile = 0; // the total the percentages stand on
    int limiteReferenze = 21;    // "Referenze più vendute" prints the rows numbered below it
};

// Code 90's source, set by the till posting while its form is open; code 95 reads the period
// sales selection (FSelezione). Throws db::Error naming the form when the source is not open.
struct FontiVenduto {
    static inline std::function<FonteVenduto()> Rapporto;
};
FonteVenduto Fonte(int codiceReport);

// A figure of a source form's label: "1.234,56" read without its thousands dots.
double FiguraEtichetta(const QString &testo);

} // namespace pos

// "Rapporto Periodico" (first of 95): the selection's period, causale, point of sale and figures.
class TRepSGen : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepSGen(QObject *owner);
    ~TRepSGen() override;
};

// "Riepilogo Reparti": cassa per department.
class TRepVRep : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepVRep(QObject *owner, const app::ReportContext &context);
    ~TRepVRep() override;
    double TotaleImponibile = 0;
};

// "Riepilogo Famiglie": cassa per family.
class TRepVFam : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepVFam(QObject *owner, const app::ReportContext &context);
    ~TRepVFam() override;
    double TotaleImponibile = 0;
};

// "Referenze più vendute": plu by sales, the first rows only.
class TRepVArt : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepVArt(QObject *owner, const app::ReportContext &context);
    ~TRepVArt() override;
    double TotaleImponibile = 0;
    int LimiteReferenze = 21;
};

// "Referenze sotto costo": plu rows sold below cost or without a cost.
class TRepVCos : public masterdata::TRepElenco {
    Q_OBJECT
public:
    TRepVCos(QObject *owner, const app::ReportContext &context);
    ~TRepVCos() override;
    double TotaleImponibile = 0;
};

namespace pos {
// Registers code 95.
void RegisterVendutoReports();
} // namespace pos
