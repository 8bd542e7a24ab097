#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class ReportForm;
class TQRDialog;
namespace db {
class Dataset;
}
namespace rep {
class Band;
class DataField;
class DataSource;
class DatasetSource;
class Expression;
class Image;
class Label;
class Report;
class TextElement;
} // namespace rep

// What the A4 document layouts read and work out the same way when they are created: the model's
// switches, the company lines, the holder, the slots of the footer, the customer's balance line,
// the exemption text and the texts and fields that follow the print manager's context.
namespace printing {

// A document layout's sources, the buffer's lines and header, adopted by its form, and the
// title and description lines the print manager shows ("Stampa Documento" and `descrizione`).
struct SorgentiDocumento {
    rep::DatasetSource *righe = nullptr;
    rep::DatasetSource *testata = nullptr;
};
SorgentiDocumento PreparaLayoutDocumento(ReportForm &form, TQRDialog &dialogo,
                                         const QStringList &descrizione);

// The document's model row (MODELLI by the header's Documento). A missing row reads as the
// model's defaults: every switch off, the company header and the design margins kept.
class ModelloDocumento {
public:
    static ModelloDocumento Leggi(const QString &codice);

    bool Trovato() const { return m_trovato; }
    QString Testo(const QString &colonna) const;
    // The switch holds exactly "S".
    bool Si(const QString &colonna) const;
    // The column read as an integer; `mancante` when it is not one.
    int Intero(const QString &colonna, int mancante) const;

    // Lines per page: Righe, or the layout's default when it is not a number or is 0.
    int Righe(int predefinite) const;
    // Unit-price decimals: CifreDecimali, else the settings' DecimaliPrezzo, else 0.
    int CifreDecimali() const;

private:
    QVariantMap m_colonne;
    bool m_trovato = false;
};

// The company lines of the page header (the settings record), as each layout lists them; a line
// whose values are all empty is left out and the lines after it move up.
QStringList RigheAziendaVerticale(const QString &luogoRitiro);
QStringList RigheAziendaOrizzontale(const QString &luogoRitiro);

// The reference deposit (PUNTATORI.MagRif): "Luogo di ritiro ..." and the deposit's Ubicazione;
// both empty when it is not found.
struct Deposito {
    QString luogoRitiro;
    QString ubicazione;
};
Deposito DepositoRiferimento();

// The company lines' font from the settings (Carattere, Dimensione, Colore, Stile).
void FontAzienda(rep::TextElement &element);
// The logo: the model's file, else the settings' one, sized from LogoLarghezza and LogoAltezza
// (pixels) and scaled down to the band's height. A file that cannot be read prints nothing.
void ImpostaLogo(rep::Image &logo, const ModelloDocumento &modello, double altezzaBanda);

// One VAT-summary slot and one due-date slot of the footer, as texts.
struct SlotIva {
    QString codice, imponibile, descrizione, imposta;
};
struct SlotScadenza {
    QString data, importo;
};
// The first five VAT rows whose code is above 0 (with `soloNonZero`, only those with a taxable
// amount): the net taxable, or the taxable of a code that counts only the tax when the settings
// print it (ImponibileOmaggio). Later rows print nowhere.
QVector<SlotIva> SlotsIva(db::Dataset &riepilogo, bool soloNonZero);
// The first four due dates that have a date.
QVector<SlotScadenza> SlotsScadenze(db::Dataset &scadenze);

// "Il saldo ns. avere ..." for a customer whose balance up to the document's date is in his
// favour; empty otherwise (a purchase document, or no credit).
QString RigaSaldo(const TQRDialog &dialogo, db::Dataset &testata, const QString &formato);

// The VAT exemption text: the company's exemption code when the document has a taxable under it,
// else, for a customer with a declaration of intent valid today (not after Validita) and a
// taxable under the declaration's code, the declaration. The portrait layout quotes the
// declaration's number, date and registration, the landscape one its letter of intent.
QString TestoEsenzione(const TQRDialog &dialogo, db::Dataset &testata, db::Dataset &riepilogo, bool verticale,
                       const QDate &oggi = QDate::currentDate());

// The references box of one page: all lines when they are at most 16, otherwise 15 lines a
// page, in order, with "(segue)" after the last one shown while lines remain.
QStringList FinestraRiferimenti(const QStringList &righe, int pagina);

// Shows or hides the element `nome` of the report.
void Mostra(rep::Report &report, const QString &nome, bool visibile);

// The model's top and bottom margins (MargineAlto, MargineBasso), where they are above 0.
void MarginiModello(rep::Report &report, const ModelloDocumento &modello);
// The model's unit-price decimals on the lines' UnitarioIE and UnitarioIC; the formats stay on
// the print manager's lines for the rest of its life.
void DecimaliPrezzi(db::Dataset &righe, const ModelloDocumento &modello);

// The holder's four lines: the print manager's holder, Aggiuntiva, Indirizzo, "Cap Citta Prov".
QStringList RigheIntestatario(const TQRDialog &dialogo, db::Dataset &testata);
// The line's field the code column prints, as the model's StampaCodice says: the product code
// (the supplier's own code on a purchase document), the group, the EAN, else the internal code.
QString CampoCodice(const ModelloDocumento &modello, const TQRDialog &dialogo);

// "IC" when the print manager's prices include VAT, else "IE": the suffix of the lines' price and
// amount fields.
QString SuffissoPrezzi(const TQRDialog &dialogo);
// The net price: the unit price (of `suffisso`) less the line's four discounts, in the lines'
// unit-price format.
void PrezzoNetto(rep::Expression &netto, const QString &suffisso, db::Dataset &righe);
// "I prezzi unitari sono indicati iva compresa." or "... iva esclusa."
QString NotaPrezzi(const TQRDialog &dialogo);

// The three expense captions (`prefisso` 1 to 3) with the print manager's descriptions, each shown
// as it says, and their values "Spesa1" to "Spesa3" left out where the caption is not printed.
void DidascalieSpese(rep::Report &report, const TQRDialog &dialogo, const QString &prefisso);
// Whether expense `i` (0 to 2) prints: shown on the document form and described. A new company's
// expenses have no description, and a value printed under a blank caption reads as another
// column's.
bool SpesaStampata(const TQRDialog &dialogo, int i);
// CaptionControvalore: "Controvalore in " the currency other than the document's, shown when the
// preferences price in the second currency; returns that switch.
bool DidascaliaControvalore(rep::Report &report, db::Dataset &testata);
// A holder without a VAT number: the box is captioned "Codice Fiscale" and prints that field.
void PartitaIvaOCodiceFiscale(rep::Report &report, db::Dataset &testata);

// The footer slots' texts: Ci, Im, Al, Iv and Scad, R with the slot's number from 1.
void ScriviSlotsIva(rep::Report &report, const QVector<SlotIva> &voci);
void ScriviSlotsScadenze(rep::Report &report, const QVector<SlotScadenza> &voci);
// Before a page footer prints: each filled slot (not "0,00") shows with the totals (`conteggi`),
// the due dates only when the model prints them too.
void MostraSlotsPiede(rep::Report &report, bool conteggi, bool scadenze);

// An amount as the footer slots write it.
QString Importo(double valore);

// The smallest type a line's code or description takes to print whole in its column.
constexpr double kPuntiMinimi = 5;

// The elements the layouts are made of: a caption (small, bold) and a value (text or field).
rep::Label &Didascalia(rep::Band &band, const QString &nome, double left, double top, double width,
                       const QString &testo);
rep::Label &Testo(rep::Band &band, const QString &nome, double left, double top, double width,
                  const QString &testo = {}, double punti = 8);
rep::DataField &Campo(rep::Band &band, const QString &nome, double left, double top, double width,
                      const QString &campo, rep::DataSource *righe, bool numero = false, double punti = 8);
// The page footer's note ("Annotazioni - Variazioni"), which the user types freely: wrapped at
// blanks over the rows its box holds and cut at the box's end, so that a long note never prints
// over the boxes beside or below it.
rep::Label &Annotazioni(rep::Band &band, double left, double top, double width, double height, double punti);

} // namespace printing
