#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace db {
class Table;
}
namespace printing {
class LookupBox;
}
namespace service {
class CopiaLocale;
}

// "Presenze Mensili" / "Attività Mensili": the month's grid of one line per worker, printed as
// report 39. The opener sets Modalita ("Presenze" or "Attività") before showing it.
class TRMensile : public QDialog {
    Q_OBJECT
public:
    explicit TRMensile(QWidget *owner);
    ~TRMensile() override;

    QString Modalita = QStringLiteral("Presenze");
    QSpinBox *SpinEdit1 = nullptr;  // "Mese"
    QSpinBox *SpinEdit2 = nullptr;  // "Anno"
    QCheckBox *CheckBox1 = nullptr; // "Visualizza tutte le risorse"
    QPushButton *BitBtn1 = nullptr; // "&OK"
    QPushButton *BitBtn2 = nullptr; // "&Annulla"
    db::Table *Table1 = nullptr;    // the grid

    // "&OK": fills the grid (emptied first) and prints it; false when it failed (shown).
    bool Esegui();

private:
    std::unique_ptr<service::CopiaLocale> m_copia;
};

// "Attività Settimanali": the activities of a week, Monday to Saturday, printed as report 61.
class TRSettimanale : public QDialog {
    Q_OBJECT
public:
    explicit TRSettimanale(QWidget *owner);
    ~TRSettimanale() override;

    QDate InizioSettimana;
    QLineEdit *MaskEdit1 = nullptr;                   // "Data"
    printing::LookupBox *DBLookupComboBox1 = nullptr; // "Reparto"
    QPushButton *BitBtn1 = nullptr;                   // "&OK"
    QPushButton *BitBtn2 = nullptr;                   // "&Annulla"
    db::Table *Table1 = nullptr;                      // the grid

    int Reparto() const;
    bool Esegui(); // "&OK"

private:
    std::unique_ptr<service::CopiaLocale> m_copia;
};

extern QPointer<TRMensile> RMensile;
extern QPointer<TRSettimanale> RSettimanale;

namespace service {
// Registers reports 39 and 61.
void RegisterGriglieReports();
} // namespace service
