#pragma once

#include "masterdata/CodeTableForm.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace db {
class Query;
}
namespace ui {
class DBEdit;
}

// "Tariffe": the pay rates (TARIFFE), edited on typing. "Tipo" follows the rate's Tipo_Tar by
// its index; the list panel shows every rate or only the descriptions of the rates of the
// current rate's type. Report 35 prints the table.
class TFTariffe : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFTariffe(QWidget *owner);
    ~TFTariffe() override;

    db::Table *Tariffe = nullptr;
    db::Query *Query1 = nullptr;    // "solo tariffe stesso tipo"
    ui::DBEdit *DBEdit1 = nullptr;  // "Codice"
    QComboBox *ComboBox1 = nullptr; // "Tipo"
    QRadioButton *RadioTutte = nullptr;
    QRadioButton *RadioStessoTipo = nullptr;

    // The list shown by the panel: the table, or the query of the same type.
    void ApplicaVista();
    void ComboBox1Change(int index);

protected:
    void ShowListPanel() override;
    void HideListPanel() override;

private:
    void BuildUi();
    void MostraTipo();
};

// "Ricerca Tariffe": the rate picker. The caller may preset CodTarScelto; "&OK" keeps the rate
// chosen, "&Annulla" clears it.
class TRicTar : public QDialog {
    Q_OBJECT
public:
    explicit TRicTar(QWidget *owner);

    QString CodTarScelto;
    QComboBox *DBLookupComboBox1 = nullptr; // "Tipo Prestazione"
    QPushButton *BitBtn1 = nullptr;         // "&OK"
    QPushButton *BitBtn2 = nullptr;         // "&Annulla"

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TFTariffe> FTariffe;

namespace service {
// The rate picker shown modally, preset to `codice`: the code chosen, empty for none.
QString ScegliTariffa(QWidget *owner, const QString &codice);
} // namespace service
