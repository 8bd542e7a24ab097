#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class Dataset;
}

namespace documents {

// The columns of a document model (MODELLI) that the document form applies, read once.
class Modello {
public:
    // The model of that code as the company database holds it now; none when the code is
    // unknown or the model is reserved while the shared model list hides reserved ones.
    static std::optional<Modello> Leggi(const QString &codice);
    // The current row of a dataset over MODELLI.
    static Modello DallaRiga(const db::Dataset &modelli);
    // A model from column values (upper-case names), for the rules that need no database.
    static Modello DaValori(const QHash<QString, QVariant> &valori);

    QString Codice() const { return Testo("CODICE"); }
    QString Testo(const char *colonna) const;
    bool Si(const char *colonna) const; // "S"
    // An integer column; `vuoto` when it is empty or not a number.
    int Intero(const char *colonna, int vuoto) const;
    double Decimale(const char *colonna) const; // 0 when empty

private:
    QHash<QString, QVariant> m_valori;
};

// One column of the document's line grid: the template column it comes from, the field it
// shows and its title.
struct ColonnaGriglia {
    int indice = 0;
    QString campo;
    QString titolo;
    bool operator==(const ColonnaGriglia &) const = default;
};

// The 29 columns of the template grid, in order.
const QList<ColonnaGriglia> &ColonneModello();

// What the workstation and the settings add to a model's switches.
struct Contesto {
    bool acquisto = false;             // the causale's Ark_Rif is not "Clienti"
    bool forzaVisualizzazione = false; // Preferiti.ForzaVisualizzazione
    bool acqConIva = false;            // Preferiti.AcqConIva
    bool vendConIva = false;           // Preferiti.VendConIva
    bool prezzoDivisa2 = false;        // Preferiti.PrezzoDivisa2
    QString divisaDocumento;           // DocInt.Divisa
    QString divisa;                    // PUNTATORI.Divisa
    QString divisa2;                   // PUNTATORI.Divisa2
    QVariant decimaliPrezzo;           // PUNTATORI.DecimaliPrezzo
    bool modificaReparto = false;      // PUNTATORI.ModificaReparto = "S"
};

// How a model shapes the document form: pages, fields, grid columns and the form's switches.
struct AspettoDocumento {
    bool intestazione = false; // page "Intestazione"
    bool coda = false;         // page "Coda" (TOTALI)
    bool scadenze = false;     // page "Scadenze", payment panel and "Acconto"
    bool trasporto = false;    // page "Trasporto" (CODA)
    int larghezza = 770;
    bool richiamaDocumenti = false; // "Docu&menti" and the list "Documenti in distinta"
    bool richiamaOrdini = false;    // "&Ordini"
    bool provvigioni = false;       // agent panel, commission base and amount
    bool ivaSospesa = false;        // "Iva sospesa"
    QString spese[3];               // captions of the expenses
    bool spesaVisibile[3] = {};
    bool bonifico = false;
    QString titoloBonifico;
    bool cauzioni = false; // the deposit total
    bool numerazione = false;
    bool ivaCompresa = false; // "Prezzi iva compresa"
    bool arrotonda = false;
    bool prestazione = false;
    bool paginaDistinta = false; // the document opens on the lines
    QList<ColonnaGriglia> colonne;
    int decimaliPrezzo = 0;
    // The form's private switches.
    int listino = 1;
    bool documentoEsente = false;
    bool gestioneRaee = false;
    bool gestioneCauzioni = false;
    bool costoDaAcquisti = true;
    bool pannelloGiacenze = false;
    bool pannelloPrezzi = false;
    int maxMovimenti = 99;
    bool senzaOmaggio = true;
    bool soloTotaleQuantita = false;
    bool repartoModificabile = false;
};

AspettoDocumento ComponiAspetto(const Modello &modello, const Contesto &contesto);

// The header's defaults from the model (Tipo, Causale, expenses and their VAT codes, Aspetto,
// Prestazione; for a new document also the reason and carriage of transport), and its number:
// for a new numbered model the next number of its key and series, read and not taken
// (`ultimoNumero` gives the last one taken), otherwise no number and series.
void ApplicaTestata(db::Dataset &intestazione, const Modello &modello, bool nuovoDocumento,
                    const std::function<int(const QString &puntatore, const QString &serie)> &ultimoNumero);

} // namespace documents
