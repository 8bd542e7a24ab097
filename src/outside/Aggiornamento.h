#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace outside {

// What the user chose on "Aggiornamento Database Articoli" for one run of a track.
struct OpzioniImporta {
    QString percorso;             // the source file
    QString tracciato;            // the track's name, stored as the next preselection
    QString divisa;               // the currency of the file's prices
    bool ultimaVariazione = true; // record the update date (and a METEL association) on the supplier
    bool offerta = false;         // prices are a supplier offer ending on fineOfferta
    QDate fineOfferta;
    double ricaricaTecnico = 0; // markups in percent; 0: none
    double ricaricaPubblico = 0;
    QDate oggi = QDate::currentDate();
};

// The counters of " Risultati aggiornamento ", sent after every row.
struct Avanzamento {
    int analizzati = 0;    // "Record analizzati"
    int nuovi = 0;         // "Articoli nuovi"
    int referenze = 0;     // "Referenze aggiornate"
    double variazione = 0; // "% Variazione acquisto"
    int massimo = 0;       // the gauge's maximum
    int posizione = 0;     // the gauge's position
    QString codice;        // the code at hand
    QString fornitore;     // the supplier's name, once known
};

// How a track ended. Completato: it reached its end ("Aggiornamento completato.", and the user
// must browse again); its work is committed. The Ean track also ends this way when it stops on
// an empty table or an unknown supplier, having written nothing. Interrotto: it stopped (its
// message, if any, was shown) and its main transaction is rolled back; the catalogue rows it
// wrote stay.
enum class Esito { Completato, Interrotto };

// What a track asks of the window that runs it.
struct Interazione {
    std::function<void(const Avanzamento &)> avanzamento;
    // The name search over the suppliers (METEL association): the chosen Cod_Cli, 0 for none.
    std::function<int()> scegliFornitore;
};

// The tracks. Each rolls back what is open on the main connection, works in one transaction of
// its own there, and writes the catalogue outside it. Warnings and questions go through the
// message dialogs; a failure (a file that does not read, a value, the server) throws db::Error
// after everything of the main connection was rolled back.
Esito FormatoGbc(const OpzioniImporta &opzioni, const Interazione &interazione);
Esito FormatoEan(const OpzioniImporta &opzioni, const Interazione &interazione);
Esito FormatoMetel(int versione, const OpzioniImporta &opzioni, const Interazione &interazione);

// The messages of the tracks.
QString FornitoreNonPresente(const QString &identificativo);
extern const QString kFornitoreDiverso;
extern const QString kMetelNonValido;
extern const QString kIdentificativoNonTrovato;
QString AssociaFornitore(const QString &identificativo);
extern const QString kNessunFornitore;

// The EAN table beside a group article table: "Art" becomes "Ean" in the file name, in any
// letter case, never in the folders.
QString FileEanGruppo(const QString &percorsoArticoli);

} // namespace outside
