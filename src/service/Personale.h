#pragma once

#include "masterdata/CodeTableForm.h"

#include <QPointer>

#include <functional>

class QRadioButton;

namespace printing {
class LookupBox;
}
namespace ui {
class DBEdit;
}

// "Anagrafica Personale": the staff (PERSONALE), edited on typing, with the worker's standard
// rate, department and qualification. The list panel orders and filters the workers; report 40
// prints them in that order and filter.
class TFPersonale : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFPersonale(QWidget *owner);
    ~TFPersonale() override;

    db::Table *Personale = nullptr;
    ui::DBEdit *DBEdit2 = nullptr;       // "Nominativo", the focus field
    QPushButton *BitBtnTrova = nullptr;  // "&Trova..."
    QPushButton *BitBtnScheda = nullptr; // "&Scheda..."
    QRadioButton *RadioInserimento = nullptr;
    QRadioButton *RadioNominativo = nullptr;
    QRadioButton *RadioMatricola = nullptr;
    printing::LookupBox *LookupQualifica = nullptr; // the list's "Qualifica" filter

    // Set by the name search's "Nuovo": "&Esci" hands the current worker to it.
    std::function<void(int codCli)> Scelto;

    void Trova();                  // "&Trova..." / "Trova"
    void Scheda();                 // "&Scheda..."
    void RisorseTariffaCorrente(); // "Risorse Tariffa corrente"
    void Esci();                   // "&Esci"

protected:
    void ShowListPanel() override;
    void HideListPanel() override;

private:
    void BuildUi();
    void Ordina();
    void FiltraQualifica();
    void Filtra();
    QString m_qualifica;
    QString m_tariffa; // "Risorse Tariffa corrente" while it prints
    bool m_filtroTariffa = false;
};

extern QPointer<TFPersonale> FPersonale;
