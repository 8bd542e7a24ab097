#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <array>

namespace db {
class Database;
class Dataset;
class Table;
} // namespace db

// The document print buffer: a document prints from the document form's own working tables
// (registered or pro forma) through six tables of the print manager, whose calculated fields
// work out line amounts, the VAT summary and posting amounts, and the print context the
// document form fills beside them.
namespace printing {

// Texts and switches of the document that are not in its tables. All empty or false until the
// document form fills them, before the buffer's tables are opened (the calculated fields read
// them).
struct ContestoDocumento {
    QString IntestatarioDocumento;
    QString DescrizionePagamento;
    QString NomeAgente;
    QString DescrizioneDivisa;
    QString SoggettoDocumento; // "Clienti" (sales) or "Fornitori" (purchase)
    QString DescrizioneModello;
    QString DescrizioneSpesa1, DescrizioneSpesa2, DescrizioneSpesa3;
    QString DescrizioneBonifico;
    QString MessaggioModello;
    QString CodiceFiscaleDocumento;
    bool IvaSospesaVisibile = false;
    bool IvaSospesa = false;
    bool Spesa1Visibile = false, Spesa2Visibile = false, Spesa3Visibile = false;
    bool PrezziIvaCompresa = false;
    bool SerieVisibile = false;
    bool CollegamentiVisibili = false;
    bool ArrotondaImporti = false;
    bool StampaPrezziNominativo = false;
    bool StampaProspettoCauzioni = false;
    bool ProForma = false;
    bool GestioneRaee = false;
};

// --- The calculations, apart from the tables ----------------------------------------------------

// One document line as the amounts need it: the price and free-goods value are the VAT-included
// ones when the document's prices include VAT, otherwise the VAT-excluded ones.
struct RigaDaCalcolare {
    double colli = 0, confezione = 0;
    double colliOmaggio = 0, confezioneOmaggio = 0;
    double unitario = 0, valoreOmaggio = 0;
    std::array<double, 4> sconti{};
    int aliquota = 0;
    bool omaggio = false; // the line's VAT code counts only the tax
};
struct ImportiRiga {
    double totaleQuantita = 0, pesoLordo = 0;
    double importoIE = 0, importoIC = 0;
    double finito = 0; // net amount per unit of the total quantity
};
ImportiRiga CalcolaRiga(const RigaDaCalcolare &riga, bool ivaCompresa, bool arrotonda, int decimali);

// One row of the VAT summary: the taxable as the document form keeps it (VAT included when the
// prices include VAT) and the rate of its code.
struct ImpostaRiepilogo {
    double imposta = 0, imponibileNetto = 0, imponibileOmaggio = 0;
};
ImpostaRiepilogo CalcolaRiepilogo(double imponibile, int aliquota, bool ivaCompresa, bool arrotonda,
                                  const QString &leggeIva, int decimali, bool soloImposta);

// The amount of one posting line (taxable part, tax part, or a percentage of an exempt amount),
// held with four decimals.
double CalcolaMovimento(double importo, int aliquota, int perc, bool ivaCompresa, bool arrotonda);

// --- The tables ---------------------------------------------------------------------------------

// The six tables on the document form's copies in the local store, in the order header, lines,
// VAT summary, due dates, posting lines, details, and the look-ups their calculated fields use.
// The lines table shows only visible lines. Look-ups of the company database (articles, bar
// codes, supplier codes, carriers) are read once per key for the buffer's life, so that a layout
// that reads the lines several times costs no further queries.
class BufferDocumento : public QObject {
public:
    BufferDocumento(db::Database *local, db::Database *main, const ContestoDocumento &contesto,
                    QObject *parent = nullptr);
    ~BufferDocumento() override;

    db::Table *Table1 = nullptr; // header (DocInt copy)
    db::Table *Table2 = nullptr; // lines (DocMov copy), filtered on Visualizza
    db::Table *Table3 = nullptr; // VAT summary (DocIva copy)
    db::Table *Table4 = nullptr; // due dates (DocScad copy)
    db::Table *Table5 = nullptr; // posting lines (DocTot copy)
    db::Table *Table6 = nullptr; // details (DocDet copy)
    db::Table *Iva = nullptr;    // IVA of the company, open for the buffer's life

    // Points the six tables at the copies named, in the order above. The tables are closed.
    void Punta(const QStringList &copie);
    // Opens the six tables; a copy that lacks a column the calculated fields read fails with the
    // database layer's error.
    void Apri();
    void Chiudi();
    db::Table *Tabella(int numero) const; // 1 to 6

    // The calculated fields of the current row of each table, as the tables compute them.
    void Table1CalcFields(db::Dataset &testata);
    void Table2CalcFields(db::Dataset &riga);
    void Table3CalcFields(db::Dataset &iva);
    void Table5CalcFields(db::Dataset &movimento);

private:
    void Dichiara();
    int Decimali() const;
    QString PartitaIvaVettore(int vettore);
    QPair<QString, QString> Estesa(int articolo);
    QString Ean(int articolo);
    QString Gruppo(int articolo);
    QString CodiceFornitore(int articolo, int fornitore, const QString &prodotto, const QString &interno);

    db::Database *m_local;
    db::Database *m_main;
    const ContestoDocumento &m_contesto;
    QHash<int, QString> m_vettori, m_ean, m_gruppi;
    QHash<int, QPair<QString, QString>> m_estese;
    QHash<QPair<int, int>, QStringList> m_codiciFornitore;
    QHash<int, QString> m_primoCodice;
};

} // namespace printing
