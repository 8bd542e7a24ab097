#pragma once

#include "PrintFixture.h"

#include <QDate>
#include <QVariantMap>

#include <memory>

namespace documents {
class TabelleDocumento;
}

namespace printtest {

// A company with VAT codes (1: 20 %, 2: 20 % counting only the tax, 3: 22 %), the euro with two
// decimals, a customer (1, "Rossi Mario") in the customers' ledger group and a supplier
// (2, "Bianchi Forniture"), and a document form's six working tables in the local store, empty.
// The tests fill the tables as the document form would and print them through a print manager
// whose buffer points at them.
class DocumentoTest : public PrintTest {
protected:
    DocumentoTest();
    ~DocumentoTest() override;
    void SetUp() override;
    void TearDown() override;

    // One row of a working table (columns as the test names them).
    void Testata(const QVariantMap &valori);
    void Riga(const QVariantMap &valori);
    void RigaIva(int codIva, double imponibile);
    void Scadenza(const QDate &data, double importo);
    void Modello(const QString &codice, const QVariantMap &colonne);
    // The customer Rossi Mario's columns of a document header in euro: code 1 ("C1"), Via Po 3,
    // 10100 Torino TO, VAT number 11122233344.
    static QVariantMap TestataRossi();
    // Line `i` of the goods the tests print: "Articolo i" (ARTi), 2 x 6 at 10.00 (12.00 with VAT)
    // under VAT code 1 at 20 %.
    static QVariantMap RigaArticolo(int i);
    // Line `i` with discounts 10 and 5 (102.60 taxable), and the header totals of `righe` of them
    // at 20 % (123.12 each).
    static QVariantMap RigaScontata(int i);
    static QVariantMap TotaliScontati(int righe);
    // Empties a working table (0 header .. 5 details, in buffer order).
    void Svuota(int tabella);

    // A print manager with its context set by `imposta` and its buffer opened on the tables.
    std::unique_ptr<TQRDialog> Dialogo(const std::function<void(TQRDialog &)> &imposta = {});
    // The text of every prepared page of the report of `codice`, pages separated by a line
    // "--- pagina N di M ---"; `pagine` gets the number of pages.
    QString Pagine(TQRDialog &dialogo, int codice, int *pagine = nullptr);

    QStringList Copie() const;
    std::unique_ptr<documents::TabelleDocumento> m_tabelle;
};

// `base` with the columns of `sopra` added or replaced.
QVariantMap Unione(QVariantMap base, const QVariantMap &sopra);

// Compares a text with an expected file of tests/printing/data; with V2K_WRITE_EXPECTED set
// the file is written instead.
void ConfrontaConFile(const QString &testo, const QString &file);

} // namespace printtest
