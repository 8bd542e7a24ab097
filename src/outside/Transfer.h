#pragma once

#include "outside/TracciatiTransfer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace db {
class Query;
}
namespace printing {
class LookupBox;
}

// "Riepilogo Transfer Delivery": the documents of a transfer model that sell a manufacturer's
// articles in a period, with their totals; opens them, prints the summary (152) and writes the
// manufacturer's order file.
class TFTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TFTransfer(QWidget *owner = nullptr);

    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Cessionario"
    QLineEdit *MaskEdit1 = nullptr;                   // "Dalla data"
    QLineEdit *MaskEdit2 = nullptr;                   // "alla data"
    printing::LookupBox *DBLookupComboBox2 = nullptr; // "Documento"
    QCheckBox *CheckBox1 = nullptr;                   // details in the summary
    QLabel *Documenti = nullptr;                      // "Nr. Documenti "
    QLabel *Vendite = nullptr;                        // "Nr. Vendite"
    QLabel *Valore = nullptr;                         // "Valore"
    QTableWidget *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Trova"
    QPushButton *Button3 = nullptr; // "Crea &File"
    QPushButton *Button4 = nullptr; // "&Stampa"
    QPushButton *Button2 = nullptr; // "&Esci"

    void Button1Click();
    void Button3Click();
    void Button4Click();
    void Documento();

    // What the last search found (the report lists it).
    const outside::RicercaTransfer &Ricerca() const { return m_ricerca; }
    int Cessionario() const;
    QString NomeCessionario() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Azzera();
    outside::Mandante MandanteScelto() const;

    db::Query *m_fornitori = nullptr;
    db::Query *m_modelli = nullptr;
    outside::RicercaTransfer m_ricerca;
    bool m_trovato = false;
};

namespace outside {
// Registers "Riepilogo Transfer Delivery"; part of RegisterOutsideForms.
void RegistraTransfer();
} // namespace outside
