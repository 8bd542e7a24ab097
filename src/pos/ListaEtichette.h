#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSqlQuery;
class QSqlRecord;

class TDati;

namespace pos {

// The search of "&Cerca..." as chosen in the group " POS " of the label window.
struct RicercaPos {
    enum class Tipo { Manutenzione, ArchivioCompleto, Offerta };
    Tipo tipo = Tipo::Manutenzione;
    bool perData = false;                     // "Seleziona per data "
    QDate dallaData;                          // "Dalla data"
    bool soloEanPlu = true;                   // "Limita la manutenzione solamente ai codici EAN e PLU"
    QString archivio = QStringLiteral("EAN"); // "EAN" or "PLU"
    bool soloInizio = false;                  // "Solo inizio promozione"
    int promozione = 0;                       // the chosen promotion (Cod_Per), 0 for none
    int listino1 = 0, listino2 = 0;           // of the current layout
};

// What the current layout (FORMATI) says about the codes and prices of a label.
struct LayoutEtichetta {
    QString tipoBarre = QStringLiteral("<Standard>");  // TIPOBARRE
    QString tipoCodice = QStringLiteral("<Standard>"); // TIPOCODICE
    int listino1 = 0, listino2 = 0;
};

// The stored columns of a work-list row that the calculated ones read.
struct RigaLista {
    int codice = 0;
    int riga = 0; // Lista.Riga
    int quantita = 1;
    QString descrizione, lotto;
    double confezione = 0;
    QString interno;
    QString prodotto;
    double rapporto = 1;
    double formato = 1;
    QString divisa1;
    QString codEcr;
    QString imballo, misura1, misura2, week;
    int reparto = 0;
};

// The calculated columns of a work-list row: barcode, codes, prices and offer texts.
struct ColonneEtichetta {
    QString barcode, stile, anagrafica;
    double prezzo1 = 0;
    std::optional<double> prezzo2; // none without a second currency with a rate
    double prezzo3 = 0;
    QString riferimento, offerta, tipoLis, plu;
    int listino = 0;
    QString limite, promozione, periodo, messaggio, messaggio2;
    int risparmio = 0;
    double raee = 0;
};

// How the list is shown: " Ordinamento " (0 insertion, 1 internal code, 2 department,
// 3 product code) and the filter of the page "Avanzate".
struct VistaLista {
    int ordine = 0;
    int reparto = 0;       // 0: every department
    bool giacenza = false; // "Solo articoli con giacenza"
};

// The query of a search: its SQL and its parameters in the order they appear.
struct QueryRicerca {
    QString sql;
    QVariantList params;
};

// The workstation's label work list (local table Lista): each entry is one article with the
// number of labels to print, filled by hand, by the searches and by the barcode reader.
class ListaEtichette {
public:
    // oggi fixes the day the searches and the "Week" column read (today in the program).
    explicit ListaEtichette(TDati &dati, QDate oggi = QDate::currentDate());

    void Svuota();
    // Appends one row for the article; false (and nothing added) when it is not in ARTICOLI.
    bool Elabora(int codArt, int etichette, const QString &lotto = QString(),
                 const QString &prodotto = QString());
    int Righe() const;

    static QueryRicerca QueryCerca(const RicercaPos &ricerca, QDate oggi);
    // Empties the list and adds one row per row of the search, in its order. progresso is told
    // (done, total) after each row. Returns the rows added; a failure throws and keeps them.
    int Cerca(const RicercaPos &ricerca, const std::function<void(int, int)> &progresso = {});

    // What a barcode-reader file gave: the rows added, and the codes not found.
    struct Lettura {
        int aggiunti = 0;
        int righe = 0;
        QStringList sconosciuti;
        QStringList corte; // lines too short to hold a code
    };
    // Adds one row per line of the reader file whose code (inizio is 1-based) is in LISTFOR.
    // A file that cannot be read throws db::Error naming it; rows added before stay.
    Lettura LeggiFile(const QString &percorso, int inizio, int lunghezza, bool importaZero,
                      const std::function<void(const QString &, int)> &avanzamento = {});

    // "200" + the internal code with its EAN-13 check digit; empty when the first twelve
    // characters are not all digits.
    static QString VuqCode(const QString &interno);
    // "G" + the day of the year.
    static QString WeekOfYear(QDate data);

    // The rows of the list as shown, with what the calculated columns read.
    QList<RigaLista> RigheLista(const VistaLista &vista = {}) const;
    // "Invia a File": empties Label and writes Quantita labels for each row shown, in one
    // transaction. Returns the number of labels.
    int InviaAFile(const LayoutEtichetta &layout, bool prezzoCodice, const VistaLista &vista = {});
    // The calculated columns of a row under a layout (empty while "Prezzo e codice anagrafico" is
    // off).
    ColonneEtichetta Calcola(const RigaLista &riga, const LayoutEtichetta &layout,
                             bool prezzoCodice = true) const;
    // The display mask of amounts in the company currency.
    QString MascheraPrezzo() const;
    // Whether the EAN code's row is marked as eliminated.
    bool EanEliminato(const QString &barcode) const;

    // While alive, the calculated columns read through statements prepared once, as a printout
    // of many rows wants; they are released with it.
    class Preparate {
    public:
        explicit Preparate(const ListaEtichette &lista);
        ~Preparate();
        Preparate(const Preparate &) = delete;
        Preparate &operator=(const Preparate &) = delete;

    private:
        const ListaEtichette &m_lista;
    };

    QString SimboloDivisa() const { return m_simbolo; }
    QString SimboloDivisa2() const { return m_simbolo2; }

private:
    TDati &m_dati;
    QDate m_oggi;
    QString CodiceBarre(int codArt, const QString &tipo) const;
    // The first row of a read (empty when none), through its prepared statement while a
    // Preparate is alive.
    QSqlRecord Leggi(const QString &sql, const QVariantList &params) const;
    mutable std::unique_ptr<std::map<QString, QSqlQuery>> m_preparate;
    QString m_simbolo, m_simbolo2;
    int m_decimali = 2, m_decimali2 = 2;
    double m_cambio2 = 0;
};

} // namespace pos
