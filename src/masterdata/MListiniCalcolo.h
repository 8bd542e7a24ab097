#pragma once

#include "platform/core/Money.h"

#include <QString>

#include <functional>

namespace db {
class Dataset;
}

namespace masterdata {

enum class BaseCalcolo { CostoUltimo, CostoScorte, CostoGruppo, ListinoVendita };
enum class Operazione { Aumenta, Diminuisci, CessioneRicarica };
enum class Arrotondamento { Nessuno, CifreIntere, CifreDecimali };

// The settings of one run of the sale price-list maintenance.
struct ParametriListino {
    BaseCalcolo base = BaseCalcolo::ListinoVendita;
    int listinoBase = 1;
    Operazione operazione = Operazione::Aumenta;
    double valore = 0; // "Val.%", never negative
    int scriviSu = 1;  // list written
    int promozione = 0;
    double ricaricaMinima = 2;
    double ricaricaMassima = 15;
    Arrotondamento arrotondamento = Arrotondamento::Nessuno;
    int cifreIntere = 1;     // k: multiples of 10 x k
    int cifreDecimali = 0;   // d
    bool eccesso = false;    // "Arrotonda sempre in eccesso"
    bool vendConIva = false; // the workstation enters VAT-included prices: they are rounded
    int decimali = 2;        // of the company currency: a sale list's raised price keeps them
};

struct RiepilogoListino {
    int selezionati = 0;
    int elaborati = 0;
    int correzioniMinimo = 0;
    int correzioniMassimo = 0;
    int nulle = 0;
    // "Variazioni effettuate": the articles processed less the corrections and the null ones.
    int Effettuate() const { return elaborati - correzioniMinimo - correzioniMassimo - nulle; }
};

// The typed list numbers: empty, not a number or 0 give 1.
int NumeroListino(const QString &testo);

// Rounds the price the workstation enters by the chosen rule.
Money ArrotondaPrezzo(Money prezzo, const ParametriListino &parametri);

// New prices of one article from its cost and its sale base (without VAT, and with VAT as the
// base row holds it, 0 when unknown).
enum class Digitato { IvaEsclusa, IvaCompresa };
struct PrezzoCalcolato {
    Money ie;
    Money ic;
    // The price the others follow from: a row whose one is unchanged is not written.
    Digitato digitato = Digitato::IvaEsclusa;
    bool correzioneMinimo = false;
    bool correzioneMassimo = false;
};
PrezzoCalcolato CalcolaPrezzo(Money costo, Money vendita, double aliquota, const ParametriListino &parametri,
                              Money venditaIvaCompresa = Money());

// The run over the selected articles (a dataset with Cod_Art, Ali_Iva and Descriz), in one
// transaction of the main connection: it commits at the end, and rolls every price back and
// rethrows when anything fails. `avanzamento` gets each article's description and position.
RiepilogoListino CalcolaListino(db::Dataset &articoli, const ParametriListino &parametri,
                                const std::function<void(const QString &, int)> &avanzamento = {});

} // namespace masterdata
