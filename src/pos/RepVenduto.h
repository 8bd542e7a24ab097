#pragma once

#include "masterdata/RepCodici.h"

#include <QString>

// Code 95, the period sales selection: its own first form TRepSGen, then the four forms it shares
// with code 90 (pos/RepVendite.h), which read the selection's figures through
// pos::FontiRiepilogo::Selezione.

// "Rapporto Periodico": the selection's period, causale, point of sale and figures.
class TRepSGen : public masterdata::TRepElenco {
    Q_OBJECT
public:
    explicit TRepSGen(QObject *owner);
    ~TRepSGen() override;
};

namespace pos {

// A figure of a source form's label: "1.234,56" read without its thousands dots.
double FiguraEtichetta(const QString &testo);

// Registers code 95 and makes the open "Selezione Movimenti Vendita" the source of its shared
// forms.
void RegisterVendutoReports();

} // namespace pos
