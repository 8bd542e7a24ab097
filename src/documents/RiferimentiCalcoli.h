#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace db {
class Database;
}

namespace documents {

class TabelleDocumento;

// The package counts of one detail row.
struct PezziDettaglio {
    int colliN = 0;
    double quantita = 0;
    int colliO = 0;
    double omaggio = 0;
};

// What the details give back to their line.
struct PezziRiga {
    int colli = 0;
    double confezione = 0;
    int colliOmaggio = 0;
    double confezioneOmaggio = 0;
    double totaleQuantita = 0;
    double totaleOmaggio = 0;
};

// The line's packages from its visible details, in order: details that share one quantity per
// package add up their packages; mixed quantities collapse into one package holding the total
// so far. The free side follows the same rule.
PezziRiga CalcPezzi(const QList<PezziDettaglio> &dettagli);

// ColliN x Quantita + ColliO x Omaggio, rounded to four decimals, is 0.
bool DettaglioVuoto(const PezziDettaglio &dettaglio);

// The lots of an article with their stock (from the details of its counting movements), those
// whose stock is not 0, by lot.
QList<QPair<QString, double>> LottiInGiacenza(db::Database &main, int articolo);

// The line a details window works on.
struct RigaDettagli {
    int rigo = 0;
    int serieMag = 0; // the line's stored movement (its absolute value counts)
    int codiceArticolo = 0;
    int codiceProdotto = 0;
    double confezione = 0;
    double confezioneOmaggio = 0;
};

// "Importa Dettagli": one detail row per lot in stock of the article, with the article's
// quantity per package (one package of nothing with `soloTotaleQuantita`). Returns the rows
// added.
int ImportaDettagli(TabelleDocumento &tabelle, db::Database &main, const RigaDettagli &riga,
                    bool soloTotaleQuantita);

// The visible details of a line (same Rigo, or Seriemag = |SerieMag| when above 0), in order.
QList<PezziDettaglio> DettagliDellaRiga(TabelleDocumento &tabelle, const RigaDettagli &riga);

// Hides the visible details of the line whose quantity is 0; returns how many.
int NascondiDettagliVuoti(TabelleDocumento &tabelle, const RigaDettagli &riga);

// "Verifica Riferimenti": every article line takes again its article (by the visible code
// Interno = ARTICOLI.Id_Art) and the first supplier code of that article; an article without a
// supplier code keeps its article with code 0, a line whose article is gone gets 0 for both.
// Free-text lines are skipped. Progress: (done, total).
void VerificaRiferimenti(TabelleDocumento &tabelle, db::Database &main,
                         const std::function<void(int, int)> &avanzamento = {});

// The components of a composition (lines whose Base is the head's Rigo) follow the head's
// quantity: each gets Colli 1 and Confezione = Qntbase x the head's Colli x Confezione (the
// head's quantity taken to four decimals). The shown components are saved through the lines
// copy, so that their amounts follow. Returns the lines changed.
int RiscalaComposizione(TabelleDocumento &tabelle, int rigoTesta, int colli, double confezione);

} // namespace documents
