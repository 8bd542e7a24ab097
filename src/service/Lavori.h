#pragma once

#include "masterdata/CodeTableForm.h"

#include <QPointer>
#include <QString>

class QComboBox;

namespace ui {
class DBEdit;
}

// "Lavori": the jobs (LAVORI), edited on typing; report 41 prints the table.
class TFLavori : public masterdata::TFCodeTable {
    Q_OBJECT
public:
    explicit TFLavori(QWidget *owner);
    ~TFLavori() override;

    db::Table *Lavori = nullptr;
    ui::DBEdit *DBEdit1 = nullptr; // "Codice"

protected:
    void HideListPanel() override;
};

// "Ricerca Lavori": the job picker. The caller may preset IdLavScelto; "&OK" keeps the job
// chosen, "&Annulla" clears it. While it is open the data module's jobs are in description
// order.
class TRicLav : public QDialog {
    Q_OBJECT
public:
    explicit TRicLav(QWidget *owner);
    ~TRicLav() override;

    QString IdLavScelto;
    QComboBox *DBLookupComboBox1 = nullptr; // "Descrizione Lavoro"
    QPushButton *BitBtn1 = nullptr;         // "&OK"
    QPushButton *BitBtn2 = nullptr;         // "&Annulla"

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TFLavori> FLavori;

namespace service {
// The job picker shown modally, preset to `codice`: the job chosen, empty for none.
QString ScegliLavoro(QWidget *owner, const QString &codice);
} // namespace service
