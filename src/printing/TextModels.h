#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace db {
class Dataset;
}

// The text-mode documents: ESC/P byte streams for dot-matrix printers on pre-printed forms
// (models 2, 3 and 4) and the non-fiscal receipt for a serial receipt printer. Each stream is a
// function of the document as the print buffer holds it, so it is built and tested without a
// device; the print manager sends it to the raw printer or the serial port.
namespace printing {

// One line of the buffer: its values by column name. The lines read from a table share one
// index of their columns, so that a long document costs one list of values per line.
class RigaTesto {
public:
    RigaTesto() = default;
    RigaTesto(const QVariantHash &valori); // a line built by hand
    RigaTesto(std::shared_ptr<const QHash<QString, int>> colonne, QVariantList valori);

    QVariant value(const QString &nome) const;
    // The value of a column, added when the line lacks it.
    QVariant &operator[](const QString &nome);

private:
    std::shared_ptr<const QHash<QString, int>> m_colonne;
    QVariantList m_valori;
};

// What the text models read: the buffer rows with their calculated and look-up fields, the
// print context and the company identity.
struct DocumentoTesto {
    QVariantHash testata;         // the header row (Table1)
    QList<RigaTesto> righe;       // the visible lines in order (Table2)
    QList<QVariantHash> iva;      // the VAT summary (Table3)
    QList<QVariantHash> scadenze; // the due dates (Table4)
    QString intestatario;         // IntestatarioDocumento
    QString descrizionePagamento; // DescrizionePagamento
    QString nomeAgente;           // NomeAgente
    QString descrizioneDivisa;    // DescrizioneDivisa
    QString nomeVettore;          // NomeVettore
    QString descrizioneSpesa1;    // DescrizioneSpesa1
    QVariantHash ditta;           // User_Name, User_Ind, User_Citta, User_Telefono, User_Fax, ...
    QString formatoPrezzo = QStringLiteral("0.00"); // the edit format of unit prices (model 2)
    bool codiceEan = false;                         // model 3: the model's StampaCodice is "Codice EAN"
    QHash<int, QString> imballi;                    // packaging Cod_Imb -> ID_IMB (model 3)
};

struct OpzioniScontrino {
    bool codice = false;      // InformazioniScontrino is "Codice": lines show the article's code
    bool idScontrino = false; // print the date, time and document number line
    QDateTime adesso;         // the clock of that line
};

// Every row of a buffer table from its first, each as its fields' values (calculated and
// look-up fields included); the dataset is left on its first row.
QList<QVariantHash> RigheBuffer(db::Dataset &table);
// The same, as lines sharing one index of their columns.
QList<RigaTesto> RigheTesto(db::Dataset &table);

QByteArray StreamModello2(const DocumentoTesto &documento);
QByteArray StreamModello3(const DocumentoTesto &documento);
QByteArray StreamModello4(const DocumentoTesto &documento);
QByteArray StreamScontrino(const DocumentoTesto &documento, const OpzioniScontrino &opzioni);

// Field notation of the forms: a value longer than its field is never cut (it pushes the rest
// of the line); only Primi cuts.
namespace testo {
QString Sinistra(const QString &value, int width); // left in width
QString Destra(const QString &value, int width);   // right in width
QString Primi(const QString &value, int count);    // first count characters
QString Importo(double value);                     // "###,###,##0.00"
// Discounts above 0 joined by "+", each "##0" followed by `segno` ("%" or nothing).
QString Sconti(const QList<double> &sconti, const QString &segno);
} // namespace testo

} // namespace printing
