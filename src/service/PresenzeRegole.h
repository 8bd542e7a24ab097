#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The rules of attendance spans that need no database: times of day, the price of a span, the
// options filter of the daily sheet and the calendar rules of the grids.
namespace service {

// Pay-rate types (TARIFFE.Tipo_Tar).
enum TipoTariffa { TariffaIntera = 0, TariffaOraria = 1, Pagamento = 2, Riporto = 3, Attivita = 4 };

// The caption of a rate type on the rate list: "Tariffa Giornaliera", "Tariffa Oraria",
// "Pagamenti", "Riporto", "Attività"; empty for anything else.
QString DescrizioneTipo(int tipo);

// The length of a span in minutes, both ends read as times of day (platform/core/OraDelGiorno.h;
// an end before the start gives a negative length: spans stay within one day). An end that is no
// time gives 0.
int MinutiSpan(const QString &inizio, const QString &fine);
// Minutes as hours and minutes, "4.30" for 270.
QString OreMinuti(int minuti);

// What the pricing of a span knows of its rate.
struct TariffaRiga {
    bool trovata = false;
    int tipo = TariffaIntera;
    QString divisa;        // Div_Tar; empty: the rate prices nothing
    double valore = 0;     // Val_Tar
    double convertito = 0; // Val_Tar converted into the sheet's currency
};

// The amount of a span after the pricing on leaving its rate or amount column: a zero amount
// takes the full rate, or the hourly rate for the span's length; a payment is always negative.
// An amount already entered is never recomputed.
double PrezzaRiga(double importo, const TariffaRiga &tariffa, const QString &inizio, const QString &fine);

// Whether a span counts in the day's cost: full and hourly rates, and a span without rate.
bool ContaNelCosto(const std::optional<int> &tipo);

// The four boxes of the sheet's options panel.
struct OpzioniFiltro {
    bool nonValorizzati = false; // "movimenti non valorizzati"
    bool senzaLavoro = false;    // "movimenti senza riferimento lavoro"
    bool soloAttivita = false;   // "solo attività"
    bool soloPresenze = false;   // "solo presenze"
    bool Attivo() const { return nonValorizzati || senzaLavoro || soloAttivita || soloPresenze; }
};
// Whether a sheet row passes the filter. The boxes combine as the sheet's filter text reads
// ("Importo=0 or Rif_Op='' and Attivita=True"): "and" binds before "or".
bool RigaVisibile(const OpzioniFiltro &opzioni, double importo, const QString &rifOp, bool attivita);

// Whether the monthly grid counts a span of this rate type: "Presenze" takes full and hourly
// rates (and spans without rate), "Attività" takes activities.
bool ContaNelMensile(const QString &modalita, const std::optional<int> &tipo);
// The Monday of the week of a date; a Sunday belongs to the week that ends on it.
QDate LunediDellaSettimana(const QDate &data);
// The Italian name of a month, 1 to 12.
QString NomeMese(int mese);
// The last year the monthly grid offers: ten years after the current one.
int UltimoAnnoMensile();

} // namespace service
