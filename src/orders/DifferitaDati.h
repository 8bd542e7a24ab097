#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDati;
class TFDocumenti;

namespace orders {

// The delivery documents of one subject waiting for deferred invoicing in a period (parameters
// nome, tipo, inizio, fine), optionally of one model and one destination (documento,
// puntovendita, bound).
QStringList SqlDifferita(bool modello, bool destinazione);

// A delivery document as the list showed it: its key, its invoice reference (0 waiting, -1
// removed, else the invoice's key) and its name ("Bolla nr. 3 del 10/01/2024").
struct DifferitaVista {
    int serieprima = 0;
    int riferimento = 0;
    QString descrizione;
};
// The list row's document.
DifferitaVista VistaDifferita(const QVariant &serieprima, const QVariant &riferimento,
                              const QVariant &tipoDoc, const QVariant &numDoc, const QVariant &dataDoc);

// "Elimina ": the document leaves deferred invoicing (RiferimentoFattura -1); "Ripristina"
// brings it back (0). Both write on the main connection in whatever transaction is open, and only
// on the document as the list showed it: one another workstation invoiced, removed, brought back
// or deleted since is refused with db::ItemTaken naming it, and nothing is written.
void EliminaDifferita(TDati &dati, const DifferitaVista &vista);
void RipristinaDifferita(TDati &dati, const DifferitaVista &vista);

// The destination written into the invoice's header ("Punto Vendita").
struct DestinazioneDifferita {
    QString idCli, nominativo, indirizzo, cap, citta, prov;
};

struct OpzioniDifferita {
    QString tipoSoggetto;      // "Clienti" or "Fornitori"
    bool analitico = true;     // one line per delivered line; else merged by article, packs and price
    bool riferimenti = false;  // the delivery documents named in the lines
    bool soloCausali = true;   // only lines of the causale of their document's model
    int aliquotaStandard = 0;  // the profile's AliquotaIvaStandard
    bool destinazione = false; // write `punto` into the header
    DestinazioneDifferita punto;
    QDate oggi;
};

// The key a summary line is merged on: article, code row, packs, free packs and unit price.
QString ChiaveSintetica(int codiceArticolo, int codiceProdotto, double confezione, double confezioneOmaggio,
                        double unitarioIE);

// "&Contabilizza": copies the lines of the delivery documents (FATTURE.Serieprima, in order)
// into the document form's lines, with the references and the linked-documents list;
// `passo` runs after each document. Lines appended before a failure stay; the failure
// propagates. The form's automatic calculation is off meanwhile and the document is
// recomputed at the end, whatever happens.
void Contabilizza(TFDocumenti &documento, const QList<int> &serieprime, const OpzioniDifferita &opzioni,
                  const std::function<void()> &passo = {});

} // namespace orders
