#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Condizioni particolari di vendita": the special sales conditions of one customer or supplier
// (ECCEZIONI), edited in the grid, with copy and paste between subjects through the local
// scratch list. The opener first commits its own work, sets Archivio, CodSoggetto and Label1,
// and shows it modally (ApriCondizioniParticolari does all of it). Rows posted and not
// registered stay in the main connection's transaction for the opener to end.
class TFEccezioni : public QDialog {
    Q_OBJECT
public:
    explicit TFEccezioni(QWidget *owner);
    ~TFEccezioni() override;

    QString Archivio; // "Clienti" or "Fornitori"
    int CodSoggetto = 0;

    db::Query *Eccezioni = nullptr; // open from the first show
    QLabel *Label1 = nullptr;       // the subject's name
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Registra"
    QPushButton *Button2 = nullptr; // "&Annulla"
    QPushButton *Button3 = nullptr; // "&Esci"
    QAction *Copia1 = nullptr;
    QAction *Incolla1 = nullptr;

    void Button1Click();
    void Button2Click();
    void Copia1Click();
    void Incolla1Click();
    // Decides the clipboard items as the pop-up menu opens.
    void PopupMenu1Popup();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    void StartTransaction();
    int SelectedRows();
    bool m_shown = false;
};

namespace masterdata {
// "&Condizioni" of the customer and supplier forms: the conditions of the subject, shown
// modally. The caller commits its own pending work before calling.
void ApriCondizioniParticolari(QWidget *owner, const QString &archivio, int codSoggetto, const QString &nome);
} // namespace masterdata
